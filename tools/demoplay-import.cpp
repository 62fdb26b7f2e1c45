// demoplay-import: turns models and LightWave scenes into a data folder the player plays.
//
//   demoplay-import MODEL... --into DATA [--name NAME] [--scale F] [--center] [--flat] [--subdivide N]
//                   [--turntable]
//   demoplay-import SCENE.lws... --into DATA [--fit | --scene-scale F] [--flat] [--subdivide N]
//                   [--soundtrack MUSIC.mp3]
//   demoplay-import SCENE.glb|.gltf|.fbx|.dae --into DATA [--animation NAME] [--camera NAME] [--fps N] [--model-only]
//                   [--match-fov]

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/MpegFileDecoder.h"
#include "import/AnimatedSceneImporter.h"
#include "import/ImportFiles.h"
#include "import/ModelConverter.h"
#include "import/SceneImporter.h"
#include "import/SceneReach.h"
#include "import/TurntableScene.h"

namespace {

// Printed to stdout for --help, and to stderr before an unknown-option or missing-argument exit.
// It should match the options main parses.
const char* const kUsage =
    "usage: demoplay-import MODEL... --into DATA [--name NAME] [--scale F] [--center] [--flat] [--subdivide N]\n"
    "                       [--turntable]\n"
    "       demoplay-import SCENE.lws... --into DATA [--fit | --scene-scale F] [--flat] [--subdivide N]\n"
    "                       [--soundtrack MUSIC.mp3]\n"
    "       demoplay-import SCENE.glb|.gltf|.fbx|.dae --into DATA [--animation NAME] [--camera NAME] [--fps N]\n"
    "                       [--match-fov]\n"
    "\n"
    "Converts models and LightWave scenes into the data folder the player reads (play it with\n"
    "demoplay --data DATA).\n"
    "\n"
    "Models: LightWave objects (.lwo, LWOB and LWO2, read by our own reader), and OBJ (+MTL), glTF 2.0\n"
    "(.gltf/.glb), FBX, 3DS, Collada (.dae), PLY and STL through assimp. Each becomes\n"
    "DATA/object/vertexe/NAME.vertexe, its pictures (PNG, JPEG, TGA, BMP, GIF, PSD, HDR, PNM, SGI) SGI\n"
    "textures in DATA/texturer/.\n"
    "Scenes (.lws): copied to DATA/Scene/, every object they load imported, the scene added to\n"
    "DATA/scene.txt with its time-sync and background records.\n"
    "\n"
    "  --into DATA          the data folder to write (created when missing); required\n"
    "  --name NAME          the mesh's name (one model only; default: the file's base name)\n"
    "  --scale F            multiply the model's positions by F\n"
    "  --center             move the model's bounding box centre to the origin\n"
    "  --flat               surfaces without a picture get one flat colour instead of a shaded ramp\n"
    "  --subdivide N        LightWave subdivision patches: N Catmull-Clark levels, 0 ... 5 (default 2;\n"
    "                       0 draws the cage)\n"
    "  --turntable          also write a scene named after each model whose camera circles it (one turn\n"
    "                       in 8 s, grey background) and add it to the playlists\n"
    "  --fit                scale a scene (by a factor <= 1) so that its objects stay within the\n"
    "                       player's 40-unit drawing distance over all its frames\n"
    "  --scene-scale F      scale a scene by F (object vertices, positions, pivots, bones)\n"
    "  --animation NAME     glTF/FBX/Collada: play this animation only (default: all, the first one\n"
    "                       driving an object wins)\n"
    "  --camera NAME        glTF/FBX/Collada: look through this camera (default: the first, or the one\n"
    "                       the animation moves)\n"
    "  --fps N              glTF/FBX/Collada: scene frames a second (default: the FBX file's own, else 30)\n"
    "  --match-fov          glTF/FBX/Collada: move the camera along its view axis at every frame so that\n"
    "                       what it looks at keeps the size the file's vertical field of view gives it\n"
    "  --model-only         glTF/FBX/Collada with motion or a camera: one merged model, no scene\n"
    "  --soundtrack FILE    check that the player decodes FILE and copy it to DATA/MP3/kaleidon.mp3\n"
    "  --help               this text\n";

// Only text is lowercased, so tail must be given in lower case. For example, SCENE.LWS matches
// .lws. The unsigned char cast keeps bytes above 127 valid input for tolower.
bool endsWithIgnoringCase(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size())
        return false;
    for (size_t i = 0; i < tail.size(); i++)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) != tail[i])
            return false;
    return true;
}

// Accepts only a whole string that parses to a finite number above zero. Inputs such as "2x", "",
// "inf", "0" and "-1" return false and leave value as it was.
bool parseFactor(const char* text, float& value) {
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    if (end == text || *end != 0 || !std::isfinite(parsed) || parsed <= 0.0)
        return false;
    value = static_cast<float>(parsed);
    return true;
}

// Prints with the tool's prefix and returns 1, so main can return fail(...) straight away.
int fail(const std::string& message) {
    std::fprintf(stderr, "demoplay-import: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string data, name, soundtrack;
    ModelConverter::Options model;
    SceneImporter::Options scene;
    std::vector<std::string> inputs;
    bool turntable = false, modelOnly = false;
    AnimatedSceneImporter::Options animated;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        // An option that needs a value matches only when one follows. A trailing --into or --scale
        // falls through to the unknown-or-incomplete branch below.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--into" && hasValue) {
            data = argv[++i];
        } else if (arg == "--name" && hasValue) {
            name = argv[++i];
        } else if (arg == "--scale" && hasValue) {
            if (!parseFactor(argv[++i], model.scale))
                return fail("--scale needs a positive number");
        } else if (arg == "--scene-scale" && hasValue) {
            if (!parseFactor(argv[++i], scene.sceneScale))
                return fail("--scene-scale needs a positive number");
        } else if (arg == "--center") {
            model.center = true;
        } else if (arg == "--flat") {
            model.flat = true;
        } else if (arg == "--animation" && hasValue) {
            animated.animation = argv[++i];
        } else if (arg == "--camera" && hasValue) {
            animated.camera = argv[++i];
        } else if (arg == "--fps" && hasValue) {
            float fps = 0.0f;
            // parseFactor already rejects zero and negatives; this caps the rate at 1000.
            if (!parseFactor(argv[++i], fps) || fps > 1000.0f)
                return fail("--fps needs a positive number up to 1000");
            animated.fps = fps;
        } else if (arg == "--match-fov") {
            animated.matchFov = true;
        } else if (arg == "--model-only") {
            modelOnly = true;
        } else if (arg == "--subdivide" && hasValue) {
            const std::string level = argv[++i];
            // Exactly one digit, so 05 or 10 are refused even though their value is in range.
            if (level.size() != 1 || level[0] < '0' || level[0] > '5')
                return fail("--subdivide needs a level from 0 to 5");
            model.subdivide = level[0] - '0';
        } else if (arg == "--turntable") {
            turntable = true;
        } else if (arg == "--fit") {
            scene.fit = true;
        } else if (arg == "--soundtrack" && hasValue) {
            soundtrack = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            std::fputs(kUsage, stderr);
            return fail("unknown or incomplete option " + arg);
        } else {
            inputs.push_back(arg);
        }
    }
    // A soundtrack with no models still counts as work. Exit code 2 marks a usage error, apart
    // from 1 for failed work.
    if (data.empty() || (inputs.empty() && soundtrack.empty())) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Trailing slashes are dropped so that joined paths such as data + "/MP3" get one separator
    // and lastPart sees the folder's name. A lone "/" is kept.
    while (data.size() > 1 && data.back() == '/')
        data.pop_back();
    // One --name for several inputs would give every mesh the same name.
    if (!name.empty() && inputs.size() != 1)
        return fail("--name names one model; give one file");
    // The name becomes part of the output file's name, so separators and blanks are refused before
    // any folder is made.
    if (name.find_first_of("/\\ \t") != std::string::npos)
        return fail("--name must be a plain file name");
    if (!ImportFiles::makeFolders(data))
        return fail("cannot create " + data);
    // A folder whose last part is data gets no hint.
    if (ImportFiles::lastPart(data) != "data")
        std::printf("note: play it with demoplay --data %s\n", data.c_str());

    int failures = 0;
    std::vector<std::string> missing, turntables;
    // Each importer carries its own model options, so the --flat and --subdivide values given once
    // are copied into them here.
    scene.model.flat = model.flat;
    animated.model.flat = model.flat;
    // A sceneScale above zero is taken as an explicit --scene-scale (parseFactor stores only
    // positive values). That scale wins over --fit, so the animated importer fits only when no
    // scale was given.
    animated.sceneScale = scene.sceneScale > 0.0f ? scene.sceneScale : 1.0f;
    animated.fit = scene.fit && scene.sceneScale <= 0.0f;
    scene.model.subdivide = model.subdivide;
    for (const std::string& input : inputs) {
        // .lws files always go to the LightWave importer, whatever --model-only or --turntable
        // say. Its missing files are gathered even when the import fails.
        if (endsWithIgnoringCase(input, ".lws")) {
            SceneImporter importer(data, SceneReach::measure);
            if (!importer.importScene(input, scene)) {
                std::fprintf(stderr, "demoplay-import: %s\n", importer.error.c_str());
                failures++;
            }
            missing.insert(missing.end(), importer.missing.begin(), importer.missing.end());
            continue;
        }
        // --model-only and --turntable skip the animated importer, so the file is converted as one
        // model. A result that is neither failed nor scene also falls through to that conversion.
        if (!modelOnly && !turntable && AnimatedSceneImporter::handles(input)) {
            AnimatedSceneImporter importer(data, SceneReach::measure);
            const AnimatedSceneImporter::Result result = importer.importScene(input, animated);
            if (result == AnimatedSceneImporter::Result::failed) {
                std::fprintf(stderr, "demoplay-import: %s\n", importer.error.c_str());
                failures++;
                continue;
            }
            if (result == AnimatedSceneImporter::Result::scene) {
                for (const std::string& line : importer.report)
                    std::printf("%s\n", line.c_str());
                missing.insert(missing.end(), importer.missing.begin(), importer.missing.end());
                // The scene's name joins turntables only so that its play hint is printed at the
                // end.
                turntables.push_back(importer.sceneName);
                continue;
            }
        }
        ModelConverter converter(data);
        const std::string meshName = name.empty() ? ModelConverter::baseName(input) : name;
        // A base name taken from the file can hold blanks even though --name was checked; such an
        // input is skipped and counted as a failure.
        if (meshName.find_first_of(" \t") != std::string::npos) {
            std::fprintf(stderr, "demoplay-import: %s: use --name, the player's mesh names have no blanks\n",
                         input.c_str());
            failures++;
            continue;
        }
        if (!converter.convert(input, meshName, 0, model)) {
            std::fprintf(stderr, "demoplay-import: %s\n", converter.error.c_str());
            failures++;
        } else if (turntable) {
            TurntableScene scene(data);
            // Only after a successful conversion: the turntable scene is built from the mesh the
            // converter just produced.
            if (scene.write(meshName, converter.mesh)) {
                std::printf("turntable: %s/Scene/%s.lws, the camera %.2f units from the model's centre\n", data.c_str(),
                            meshName.c_str(), scene.distance);
                // A scale below 1 means the scene shrank the model; nothing is printed otherwise.
                if (scene.scale < 1.0f)
                    std::printf("  the model is scaled by %g in that scene to stay within the drawing distance\n",
                                scene.scale);
                turntables.push_back(meshName);
            } else {
                std::fprintf(stderr, "demoplay-import: %s\n", scene.error.c_str());
                failures++;
            }
        }
        // Missing pictures are collected even when the conversion failed.
        missing.insert(missing.end(), converter.missingPictures.begin(), converter.missingPictures.end());
    }

    if (!soundtrack.empty()) {
        // the player's own decoder must take it; its samples go nowhere
        if (!MpegFileDecoder::decodeToFile(soundtrack.c_str(), "/dev/null", true)) {
            std::fprintf(stderr, "demoplay-import: %s: the player cannot decode it (MPEG audio Layer II or III)\n",
                         soundtrack.c_str());
            failures++;
        } else if (!ImportFiles::makeFolders(data + "/MP3") ||
                   !ImportFiles::copyFile(soundtrack, data + "/MP3/kaleidon.mp3")) {
            std::fprintf(stderr, "demoplay-import: cannot write %s/MP3/kaleidon.mp3\n", data.c_str());
            failures++;
        } else {
            std::printf("soundtrack: %s -> %s/MP3/kaleidon.mp3\n", soundtrack.c_str(), data.c_str());
        }
    }
    // The missing files of all inputs are listed once at the end, in input order, with repeats
    // kept.
    if (!missing.empty()) {
        std::printf("not found (%zu):\n", missing.size());
        for (const std::string& file : missing)
            std::printf("  %s\n", file.c_str());
    }
    for (const std::string& scene : turntables)
        std::printf("next: demoplay --scene %s\n", scene.c_str());
    // Any failed input or soundtrack makes the exit code 1, even when the others succeeded.
    return failures > 0 ? 1 : 0;
}
