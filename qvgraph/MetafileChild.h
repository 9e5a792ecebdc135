#pragma once
// Metafiles are drawn in a child process, MetafileReader beside this library, never in the caller's.
//
// A metafile is a list of drawing commands: a few hundred bytes can ask for a drawing that takes minutes
// (GraphicsMagick drew a 128-byte Windows metafile, a dotted pen wider than its picture, for more than two
// minutes at 96 dots per inch, with no end in sight). No thread can stop a library that loops, and the
// library offers no check that reaches into its drawing; a process can be stopped.
//
// Each calling thread keeps a reader of its own: the reader takes one metafile after another on a socket
// and answers each with its drawing. It stops itself after kMetafileCpuSeconds of processor time on one
// metafile (a timer it sets for each), and the caller waits for an answer at most kMetafileWallSeconds and
// then kills it: a user sees a picture or a message within a few seconds, however loaded the machine. A
// metafile whose drawing does not end in time is reported as a bad image, and the next one goes to a new
// reader. A reader is held to kMetafileDataBytes; it ends after kMetafilesPerReader
// drawings (what a library keeps or loses with each goes with it), after kMetafileIdleSeconds without
// work, and when its thread ends. Starting a reader costs far more than drawing an ordinary metafile:
// the libraries' set-up is paid once per reader (bench/metafile_bench.cpp).
//
// The reader's answer is read like any outside bytes: every size is checked before it is used. Its
// standard error is the caller's, so what the libraries print (and what a sanitizer finds) shows where the
// caller's would. In a build with AddressSanitizer a reader that ends by a fault ends the caller too, so
// that a fault found in a reader is not lost as a bad image.

#include "qvgraph/Codecs.h"

namespace qvgraph {

// The processor time a reader may spend on one metafile, and the time the caller waits for its answer. A
// new reader's start (its libraries' set-up) is waited for apart, up to kMetafileStartSeconds.
constexpr int kMetafileCpuSeconds = 2;
constexpr int kMetafileWallSeconds = 3;
constexpr int kMetafileStartSeconds = 20;
// What a reader may hold beside its code (pixels, the drawing's paths and the picture it hands back).
constexpr std::int64_t kMetafileDataBytes = std::int64_t(768) * 1024 * 1024;
constexpr int kMetafilesPerReader = 256;
constexpr int kMetafileIdleSeconds = 30;

enum class MetafileKind : std::uint32_t { Windows = 1, Enhanced = 2 };

// Draws `file` (whose header the caller has checked) in this thread's reader: the drawing's code, or
// kBadImage when the reader did not answer in time or ended without an answer, kSystemFailed when no
// reader could be started.
int drawInChild(zelicon::ByteView file, MetafileKind kind, INFOSTR &record);

// How many readers this process has started (a reader goes on after a file it could not draw).
std::uint64_t metafileReadersStarted();

// The reader's answer as it travels: the drawing's code, then for a drawing the body. The caller reads it
// as outside bytes: kBadImage for anything malformed, the record untouched then.
zelicon::Bytes metafileAnswer(int code, const ImageBody &body);
int readMetafileAnswer(zelicon::ByteView answer, INFOSTR &record);

// The reader's side, MetafileReader's main: serves metafiles on descriptor 3, a socket to the caller,
// until the caller closes it, or one of the ends above. The exit code is 0 unless the caller spoke out of
// turn.
int runMetafileReader(int argc, char **argv);

} // namespace qvgraph
