// Writes the seed corpus of the loader fuzz target: a scrambled definition
// and weights of a small net, and their plain forms.
#include <cstdio>
#include <fstream>

#include "facemodel.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    facemodel::NetBuilder b("seed", 1);
    b.input("data", 1, 2, 4, 4);
    b.relu("relu", b.conv("conv", "data", 2, 2, 3, 1, 0));
    b.write(argv[1], "seed");
    return 0;
}
