#pragma once
// Building the Status values that every part of the library returns.

#include "encoders/pixquill.h"

#include <string>

namespace pixquill {

Status OkStatus();
Status MakeStatus(StatusCode code, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A failure that is about one file: the text names the file.
Status FileStatus(const std::string& filename, int error);
Status OutOfMemoryStatus(const std::string& filename);
Status TooLargeStatus(int64_t width, int64_t height, const char* format);

} // namespace pixquill
