#pragma once
// The one way the encoders write a file: into a new temporary file beside the
// target, which replaces the target only once everything was written. So a
// new file never keeps the tail of an older, longer one, and a failed save
// leaves no file behind and the older file untouched.

#include "encoders/pixquill.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pixquill {

// The hooks of the Encode running on this thread, for its OutputFile:
// set while the object lives.
class TemporaryHooksInUse {
public:
    explicit TemporaryHooksInUse(const TemporaryHooks& hooks);
    ~TemporaryHooksInUse();
    TemporaryHooksInUse(const TemporaryHooksInUse&) = delete;
    TemporaryHooksInUse& operator=(const TemporaryHooksInUse&) = delete;

private:
    const TemporaryHooks* m_former;
};

class OutputFile {
public:
    explicit OutputFile(std::string filename);
    ~OutputFile(); // removes the temporary file when Commit did not run
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    Status Open();
    // Buffered writes. The first failure is kept and reported by Commit; later
    // writes are skipped.
    void Write(const void* data, size_t length);
    void WriteByte(uint8_t value) { Write(&value, 1); }
    // Overwrites bytes already written (a length known only at the end).
    void WriteAt(uint64_t offset, const void* data, size_t length);
    uint64_t Position() const { return m_position; }
    // Writes what is buffered and puts the file in place of the target.
    Status Commit();

private:
    bool Flush();
    void Fail(int error);
    void Gone();

    std::string m_filename;
    std::string m_target;     // m_filename, or the file a symbolic link points to
    std::string m_targetName; // m_target's last part
    std::string m_tempName;   // the temporary's name in m_folder
    int m_folder = -1;        // the target's folder, held open for the write
    TemporaryHooks m_hooks;
    uint64_t m_token = 0;
    int m_fd = -1;
    int m_error = 0;
    uint64_t m_position = 0;
    std::vector<uint8_t> m_buffer;
};

} // namespace pixquill
