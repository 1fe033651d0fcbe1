#include "editor/output_file.h"

#include <string>

#include "platform/dos_files.h"

namespace velm {

bool WriteOutputFile(Editor& ed, std::string_view file_name, std::string_view bytes) {
  const std::string what = "Cannot write " + std::string(file_name);
  // An empty name (or only a drive or a folder) leaves only the extension, which would make a
  // hidden file on this system.
  const std::string_view base = DosBaseName(file_name);
  if (base.empty() || base.front() == '.') {
    ReportFileError(ed, what, "No file name");
    return false;
  }
  FileError error;
  if (WriteWholeFile(file_name, bytes, &error)) return true;
  ReportFileError(ed, what, error.reason);
  return false;
}

}  // namespace velm
