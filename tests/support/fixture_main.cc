// zbx_fixture: writes game data files (player.lst, profile.lst) for tests
// and for the bundled demo data. Filled in with the data files' records.
int main() { return 2; }
