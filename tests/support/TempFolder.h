#pragma once

#include <string>
#include <vector>

// A folder of the test's own in its temporary directory, so that the test
// sees every file that the code under test leaves there; removed with all it
// holds at the end of its scope.
class TempFolder {
public:
    // The folder's name starts with the prefix.
    explicit TempFolder(const char* prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path(const std::string& name) const { return m_Path + "/" + name; }
    // The names of the entries in the folder, sorted.
    std::vector<std::string> Names() const;

private:
    std::string m_Path;
};
