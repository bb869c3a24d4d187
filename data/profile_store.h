// The profile store: the table of every player's profile, its load from the
// shared profile.lst and the save that merges this run's edits into the file
// as other nodes left it. Both open the file with OpenExclusiveFile
// (data/open_exclusive.h).
//
// Files are named without a directory (the current directory). Nodes share
// them through open-file-description locks: a load holds a shared lock, a
// save an exclusive one, and a save replaces the file atomically (temporary
// file with the old one's mode and group, flush, rename), so a crash leaves
// the old or the new file whole. Where the directory refuses new files the
// save rewrites the file in place under its lock and logs that it was not
// atomic. A file another machine replaced under an open (a network file
// system's stale handle) is opened again, within the same wait.
#ifndef ZBX_DATA_PROFILE_STORE_H_
#define ZBX_DATA_PROFILE_STORE_H_

// The table itself, `profiles` and `record_count`, is declared in
// data/globals.h.

// Makes the table and loads profile.lst into it: whole 846-byte records, a
// trailing shorter piece is dropped (and gone after the next save). A
// missing file is created empty at once, without waiting. Calls od_kernel()
// after each record and while the file is held. A file that exists but
// cannot be read, or stays held past the wait, loads what it could (nothing)
// and turns saving off for the run. No memory for the table:
// "\n\rNot enough memory for profile.lst" and od_exit(0, 0).
void read_file();

// Saves this run's edits: under an exclusive lock (waiting up to 10 s) it
// re-reads profile.lst, replaces each profile this run changed (matched by
// its full stored name, the n-th of that name to the n-th; once the sysop's
// tool has removed or renamed profiles, only a record still as loaded),
// appends each profile this run added or whose stored original is gone,
// and replaces the file atomically. Every record nobody here touched is
// written back byte for byte. Afterwards the table is the merged file plus
// the spare slot. When no save can be made, nothing in the file changes and
// the table keeps the edit, so a later save still carries it. Writes
// nothing to the caller: last_save_outcome() says how it went, and the
// editor tells the caller. Each save writes one log entry with the node
// number: "Node 2: profile.lst saved[, merged with N other changes]", or
// "... not saved: <why>".
void write_file();

enum class SaveOutcome {
  kSaved,      // also before any save
  kNotLoaded,  // the load could not read the file: saving is off this run
  kBusy,       // another node held the file past the wait
  kFailed,     // the file could not be written
};
[[nodiscard]] SaveOutcome last_save_outcome();

// Drops the table and what the store remembers of the load.
void FreeProfileTable();

#endif  // ZBX_DATA_PROFILE_STORE_H_
