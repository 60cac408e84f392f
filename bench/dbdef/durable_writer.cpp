// The floor of a batch run: writes a file of the given size with the steps that make it
// durable, as the include file is written: a temporary file in the same folder, fsync,
// rename into place, fsync of the folder.
// Usage: durable_writer PATH BYTES
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string path = argv[1];
  const std::string temporary = path + ".new";
  const std::string bytes(static_cast<std::size_t>(std::atol(argv[2])), 'x');
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return 1;
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return 1;
  if (::fsync(fd) != 0 || ::close(fd) != 0) return 1;
  if (::rename(temporary.c_str(), path.c_str()) != 0) return 1;
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir < 0 || ::fsync(dir) != 0) return 1;
  ::close(dir);
  return 0;
}
