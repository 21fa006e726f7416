#pragma once
// Whole-file reads and writes for tests that check the bytes a store leaves
// on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quillbay::test {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot open " << path;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// The names in a folder, hidden ones included, sorted.
inline std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The ways a file's path may lead elsewhere by symbolic links, for the
// stores that must write through them. `make` puts the link(s) at `file`,
// leading into the folder `elsewhere`, and gives the path the chain ends at:
// "real" with the file's extension.
struct FileLink {
  const char* what;
  std::string (*make)(const std::string& file, const std::string& elsewhere);
};

inline const FileLink kFileLinks[] = {
    {"an absolute link",
     [](const std::string& file, const std::string& elsewhere) {
       const std::string real =
           elsewhere + "/real" + std::filesystem::path(file).extension().string();
       std::filesystem::create_symlink(real, file);
       return real;
     }},
    {"a relative link into another folder",
     [](const std::string& file, const std::string& elsewhere) {
       const std::string name = "real" + std::filesystem::path(file).extension().string();
       std::filesystem::create_symlink(
           std::filesystem::relative(elsewhere, std::filesystem::path(file).parent_path()) / name,
           file);
       return elsewhere + "/" + name;
     }},
    {"a chain of two links",
     [](const std::string& file, const std::string& elsewhere) {
       const std::string extension = std::filesystem::path(file).extension().string();
       std::filesystem::create_symlink("real" + extension, elsewhere + "/middle" + extension);
       std::filesystem::create_symlink(elsewhere + "/middle" + extension, file);
       return elsewhere + "/real" + extension;
     }},
};

}  // namespace quillbay::test
