// MetafileReader: draws metafiles for the image-format library in a process of its own
// (qvgraph/MetafileChild.h says why and how): one metafile after another on a socket from the library.
// Started by the library, never by a user.
#include "qvgraph/MetafileChild.h"

int main(int argc, char **argv) { return qvgraph::runMetafileReader(argc, argv); }
