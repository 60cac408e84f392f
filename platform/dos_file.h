// DOS file services on Linux, by kind: DOS paths and error numbers (dos_path.h), text
// input (text_reader.h), text output and files written whole (text_writer.h), and record
// files (record_file.h). Paths are DOS paths (backslash separates folders); every status
// is a DOS error number (0 = success). Each file object also keeps the errno of its last
// failed system call (SysError), so that a person can be told the real cause. Text output
// ends lines with CR LF; text input ends a line at LF and drops a CR before it.
#pragma once

#include "platform/dos_path.h"
#include "platform/record_file.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"
