// facemodel <folder>: writes the detector, landmark and feature example nets
// (scrambled definition and weights, plain copies and the text prototxt),
// and stand-in face models under faceDet/.
#include <cstdio>
#include <exception>

#include "facemodel.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: facemodel <output folder>\n");
        return 2;
    }
    try {
        facemodel::detectorNet(320, 240).write(argv[1], "detector");
        facemodel::landmarkNet().write(argv[1], "landmark");
        facemodel::featureNet().write(argv[1], "feature");
        facemodel::writeFaceDetModels(std::filesystem::path(argv[1]) / "faceDet");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "facemodel: %s\n", e.what());
        return 1;
    }
    return 0;
}
