// MetafileReader: draws one metafile for the image-format library in a process of its own
// (qvgraph/MetafileChild.h says why and how). Started by the library, never by a user.
#include "qvgraph/MetafileChild.h"

int main(int argc, char **argv) { return qvgraph::runMetafileChild(argc, argv); }
