/* The durable floor of a scan: reads every input file whole as the scanner does and makes
 * the scanner's durable steps and no more, with plain system calls: the lock on the work
 * folder, the former list file removed and the folder synced, one write of the placeholder
 * records, one write of each screen's records when that screen's file is read, the message
 * log, the header at the end, the parameter file synced, and the list file written under a
 * temporary name, synced, renamed into place and the folder synced.
 * Usage: durable_floor DIR LOGBYTES LISTBYTES FIRSTBYTES SCREENBYTES -- SELECTION SCREEN...
 * (FIRSTBYTES: the header and the screens' records; SCREENBYTES: each screen's records). */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

static char input[1 << 16];
static char output[1 << 20];

static void ReadWhole(const char* path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) exit(1);
  while (read(fd, input, sizeof input) > 0) {
  }
  close(fd);
}

static void WriteAt(int fd, long bytes, long offset) {
  while (bytes > 0) {
    long n = bytes < (long)sizeof output ? bytes : (long)sizeof output;
    if (pwrite(fd, output, (size_t)n, offset) != n) exit(1);
    bytes -= n;
    offset += n;
  }
}

int main(int argc, char** argv) {
  if (argc < 8 || strcmp(argv[6], "--") != 0) return 2;
  const char* dir = argv[1];
  const long logBytes = atol(argv[2]), listBytes = atol(argv[3]);
  const long firstBytes = atol(argv[4]), screenBytes = atol(argv[5]);
  char param[4096], log[4096], list[4096], temporary[4096];
  snprintf(param, sizeof param, "%s/durable-param.out", dir);
  snprintf(log, sizeof log, "%s/durable-log.out", dir);
  snprintf(list, sizeof list, "%s/durable-list.out", dir);
  snprintf(temporary, sizeof temporary, "%s/durable-list.out.tmp", dir);
  memset(output, 'x', sizeof output);

  int folder = open(dir, O_RDONLY | O_DIRECTORY);
  if (folder < 0 || flock(folder, LOCK_EX | LOCK_NB) != 0) return 1;
  ReadWhole(argv[7]);  // the selection file
  if (unlink(list) != 0 && errno != ENOENT) return 1;
  if (fsync(folder) != 0) return 1;
  int logFd = open(log, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  int paramFd = open(param, O_RDWR | O_CREAT | O_TRUNC, 0666);
  if (logFd < 0 || paramFd < 0) return 1;
  WriteAt(paramFd, firstBytes, 0);
  long offset = firstBytes;
  for (int i = 8; i < argc; ++i) {
    ReadWhole(argv[i]);
    WriteAt(paramFd, screenBytes, offset);
    offset += screenBytes;
  }
  if (write(logFd, output, (size_t)logBytes) != logBytes) return 1;
  WriteAt(paramFd, 122, 0);  // the header
  if (fsync(paramFd) != 0 || close(paramFd) != 0 || close(logFd) != 0) return 1;

  int listFd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (listFd < 0 || write(listFd, output, (size_t)listBytes) != listBytes) return 1;
  if (fsync(listFd) != 0 || close(listFd) != 0) return 1;
  if (rename(temporary, list) != 0 || fsync(folder) != 0) return 1;
  close(folder);
  return 0;
}
