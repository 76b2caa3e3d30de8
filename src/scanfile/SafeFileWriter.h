#pragma once
// Writes a file so that it either appears complete or not at all: the bytes
// go to a temporary file in the target's folder, which is flushed to disk
// and renamed over the target only after every write succeeded. A failure
// at any point (no permission, disk full, an I/O error) removes the
// temporary file and leaves whatever the target held before untouched.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tamsire {

class SafeFileWriter {
public:
    explicit SafeFileWriter(std::string targetPath);
    ~SafeFileWriter();  // abandons an uncommitted file
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file. False when that is not possible.
    bool Open();
    // Appends bytes; false (and nothing more is written) after any failure.
    bool Write(const uint8_t* data, size_t size);
    // Flushes, closes and renames over the target.
    bool Commit();

    // What went wrong, as the system tells it ("No space left on device").
    const std::string& Error() const { return error_; }

private:
    bool Fail(const char* what);
    void Abandon();

    std::string target_;
    std::string temp_;
    int fd_ = -1;
    bool failed_ = false;
    std::string error_;
};

}  // namespace tamsire
