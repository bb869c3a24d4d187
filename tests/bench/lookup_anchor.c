/* The kernel bench's anchor in a process of its own, started as the door
   is: reads player.lst whole, finds argv[1] in it with memmem, and writes
   one byte to descriptor 3 (as the door's first screen byte after its
   lookup), then waits to be killed. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const int fd = open("player.lst", O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return 1;
  char* bytes = malloc((size_t)st.st_size + 1);
  size_t got = 0;
  while (bytes != NULL && got < (size_t)st.st_size) {
    const ssize_t n = read(fd, bytes + got, (size_t)st.st_size - got);
    if (n <= 0) break;
    got += (size_t)n;
  }
  close(fd);
  const char found =
      bytes != NULL && memmem(bytes, got, argv[1], strlen(argv[1])) != NULL
          ? 'y'
          : 'n';
  free(bytes);
  if (write(3, &found, 1) != 1) return 1;
  pause();
  return 0;
}
