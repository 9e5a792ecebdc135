/*
 * Holds the fixed table of filters, answers look-ups by index, and splits paths for a hand-over.
 * Both look-ups check the index against kFilterEntryCount but differ on a bad one: filterIndexFor
 * falls back to entry 0, filterPatternsFor to no patterns.
 */
#include "explorer/ExplorerRules.h"

#include "platform/HandoverWire.h"
#include "platform/NativePath.h"

namespace zelicon::explorer {

namespace {

// The image formats the suite reads; "All support files" puts the libraries and applications before them.
#define ZELICON_IMAGE_PATTERNS                                                                              \
    "*.ani;*.bmp;*.dib;*.bw;*.cur;*.emf;*.gif;*.ico;*.jbg;*.jbig;*.jpg;*.jpeg;*.pcd;*.pcds;*.pct;*.pict;"    \
    "*.pcx;*.pic;*.pix;*.matte;*.alpha;*.mask;*.pbm;*.pgm;*.ppm;*.png;*.psd;*.ras;*.rla;*.rle;*.sgi;*.rgb;" \
    "*.rgba;*.tga;*.tif;*.tiff;*.wmf;*.apm;*.xbm;*.xpm"

// An entry's position is the index that gets stored, so reordering the table changes what a stored
// value selects.
constexpr std::array<FilterEntry, kFilterEntryCount> kEntries = {{
    {"All support files", "*.icl;*.dll;*.exe;*.cpl;*.ocx;" ZELICON_IMAGE_PATTERNS},
    {"Icon files", "*.ico;*.cur;*.ani"},
    {"Icon libraries", "*.icl"},
    {"Applications", "*.dll;*.exe;*.cpl;*.ocx"},
    {"Image files", ZELICON_IMAGE_PATTERNS},
}};

#undef ZELICON_IMAGE_PATTERNS

} // namespace

const std::array<FilterEntry, kFilterEntryCount> &filterEntries() { return kEntries; }

int filterIndexFor(int stored) { return stored >= 0 && stored < kFilterEntryCount ? stored : 0; }

QString filterPatternsFor(int index)
{
    const QString patterns = index >= 0 && index < kFilterEntryCount
                                 ? QString::fromLatin1(kEntries[std::size_t(index)].patterns)
                                 : QString();
    // passesFilter searches for a pattern together with its ";", so without this one the last
    // pattern would match nothing: "*.icl" becomes "*.icl;".
    return patterns + QLatin1Char(';');
}

HandoverLines splitHandoverLines(const QStringList &paths)
{
    HandoverLines lines;
    for (const QString &path : paths) {
        // The test runs on the native form, while the lists keep the path as given, in its
        // original order.
        if (!handover::canCarryLine(pathToNative(path)))
            lines.refused.append(path);
        else
            lines.sendable.append(path);
    }
    return lines;
}

} // namespace zelicon::explorer
