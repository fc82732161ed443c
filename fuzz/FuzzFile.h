#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

/// The fuzzer's bytes as a file of its own, removed when done: the file
/// classes read files.
class FuzzFile {
  public:
    FuzzFile(const uint8_t* data, size_t size, const char* header) {
        char name[] = "/tmp/tavo-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) std::abort();
        name_ = name;
        // Half the inputs start with the header, so the records behind it are reached.
        std::string bytes;
        if (size > 0 && data[0] % 2 == 0) bytes = std::string(header) + "\r\n";
        bytes.append(reinterpret_cast<const char*>(data), size);
        if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            std::abort();
        close(fd);
    }
    ~FuzzFile() { std::remove(name_.c_str()); }
    const std::string& Name() const { return name_; }

  private:
    std::string name_;
};
