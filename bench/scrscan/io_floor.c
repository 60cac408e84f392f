/* The I/O floor of a scan: reads every input file whole and writes output files of the
 * given sizes, with plain system calls and nothing else.
 * Usage: io_floor OUTDIR SIZE... -- INPUT... */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char buffer[1 << 16];

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* outDir = argv[1];
  int i = 2;
  int outputs = 0;
  for (; i < argc && strcmp(argv[i], "--") != 0; ++i) ++outputs;
  for (int in = i + 1; in < argc; ++in) {
    int fd = open(argv[in], O_RDONLY);
    if (fd < 0) return 1;
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    close(fd);
  }
  memset(buffer, 'x', sizeof buffer);
  for (int o = 0; o < outputs; ++o) {
    char path[4096];
    snprintf(path, sizeof path, "%s/floor%d.out", outDir, o + 1);
    long left = atol(argv[2 + o]);
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return 1;
    while (left > 0) {
      long n = left < (long)sizeof buffer ? left : (long)sizeof buffer;
      if (write(fd, buffer, (size_t)n) != n) return 1;
      left -= n;
    }
    close(fd);
  }
  return 0;
}
