#pragma once
// Metafiles are drawn in a child process, MetafileReader beside this library, never in the caller's.
//
// A metafile is a list of drawing commands: a few hundred bytes can ask for a drawing that takes minutes
// (GraphicsMagick drew a 128-byte Windows metafile, a dotted pen wider than its picture, for more than two
// minutes at 96 dots per inch, with no end in sight). No thread can stop a library that loops, and the
// library offers no check that reaches into its drawing; a process can be stopped. The child takes the
// file on its standard input, draws it with the deadline and the memory limit below set on itself, and
// writes the record back on its standard output; the caller waits for it at most kMetafileWallSeconds and
// kills it past that. A file whose drawing the child does not finish is reported as a bad image.
//
// The child's answer is read like any outside bytes: every size is checked before it is used. Its standard
// error is the caller's, so what the libraries print (and what a sanitizer finds) shows where the caller's
// would. In a build with AddressSanitizer a child that ends by a fault ends the caller too, so that a fault
// found in a child is not lost as a bad image. Any thread; each call starts its own child.

#include "qvgraph/Codecs.h"

namespace qvgraph {

// The processor time a child may spend on one metafile, and the time the caller waits for it (a loaded
// machine gives a child less of the processor than it asks).
constexpr int kMetafileCpuSeconds = 3;
constexpr int kMetafileWallSeconds = 12;
// What a child may hold beside its code (pixels, the drawing's paths and the picture it hands back).
constexpr std::int64_t kMetafileDataBytes = std::int64_t(768) * 1024 * 1024;

enum class MetafileKind { Windows, Enhanced };

// Draws `file` (whose header the caller has checked) in a child process: the drawing's code, or kBadImage
// when the child did not finish, kSystemFailed when no child could be started.
int drawInChild(zelicon::ByteView file, MetafileKind kind, INFOSTR &record);

// The child's answer as it travels on the pipe: the drawing's code, then for a drawing the body. The
// caller reads it as outside bytes: kBadImage for anything malformed, the record untouched then.
zelicon::Bytes metafileAnswer(int code, const ImageBody &body);
int readMetafileAnswer(zelicon::ByteView answer, INFOSTR &record);

// The child's side: reads a file of the kind the first argument names ("WMF", "EMF") from the standard
// input, draws it, writes the answer. MetafileReader's main. The exit code is 0 whenever an answer was
// written, the drawing's own failure included.
int runMetafileChild(int argc, char **argv);

} // namespace qvgraph
