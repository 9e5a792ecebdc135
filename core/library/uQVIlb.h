#pragma once
// TQVIlb: the legacy icon library format (.ilb), which the programs only import.
//
// A 42-byte header, five header strings, a lock block from version 2 on, then one record per icon as
// TQVIcon::LoadFromStream reads it. Damaged records are skipped; a file that ends early keeps the icons
// read so far. Made for one read and freed after it; one thread.

#include "base/ByteReader.h"

#include <string>

namespace zelicon {

class TQVIconList;

class TQVIlb {
public:
    explicit TQVIlb(std::string fileName = {});

    // Appends the file's icons to `list`; `count` = how many. False with LastError when the file cannot
    // be read or is not a legacy icon library.
    bool Load(const std::string &fileName, TQVIconList &list, int &count);
    // The same from the file's bytes in memory.
    bool LoadFromMemory(ByteView file, TQVIconList &list, int &count);

    std::string LastError;
    std::string FileName;
    std::string HeaderStrings[5];
    bool Locked = false;
    std::string LockText;
};

} // namespace zelicon
