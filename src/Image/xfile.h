// Reading the configuration's mask and profile files whole, without ever blocking on one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xfile {

// Reads the regular file at `path` (a symbolic link to one counts) into `bytes`. A FIFO, a
// device, a directory or a socket is never opened, so nothing can block the job. False, with
// `problem` saying why ("is missing", "is a FIFO, not a regular file", ...), for such a file,
// one that cannot be opened or read, an empty one and one larger than `maxSize` bytes.
bool ReadRegular(const char* path, uint64_t maxSize, std::vector<unsigned char>& bytes,
                 std::string& problem);

}  // namespace xfile
