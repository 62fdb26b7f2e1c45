// An item's channels as scene text: from the source's keys, or baked into the world at every frame.
#include "import/ItemMotion.h"

#include <cmath>
#include <vector>

#include <assimp/matrix4x4.h>

#include "import/MotionText.h"
#include "import/RotationMath.h"
#include "import/ShearFit.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kMostTurnError = 0.5 * kPi / 180.0;

} // namespace

ItemMotion::ItemMotion(const SceneItems& items, int frameCount, double fps, double scale)
    : items(items), frameCount(frameCount), fps(fps), scale(scale) {}

// The item's nine channels: position, heading/pitch/bank in radians, scale.
// Paths the animation leaves alone keep the node's rest value. A rotation whose
// straight heading/pitch/bank segments turn more than half a degree away from
// the source's slerp at some frame is written at every frame instead.
std::string ItemMotion::keyed(SceneItems::Item& item) const {
    std::vector<double> restPosition, restRotation, restScale;
    SceneItems::restOf(item.node, restPosition, restRotation, restScale);
    MotionText::Envelope channels[9];
    const KeyTrack* vectors[2] = {&item.position, &item.scale};
    const std::vector<double>* rests[2] = {&restPosition, &restScale};
    for (int v = 0; v < 2; v++)
        for (int axis = 0; axis < 3; axis++) {
            const double sign = v == 0 ? (axis == 2 ? -scale : scale) : 1.0;
            MotionText::Envelope& keys = channels[v == 0 ? axis : 6 + axis];
            if (vectors[v]->frames.empty())
                keys.push_back(MotionText::Key{0.0, sign * (*rests[v])[size_t(axis)]});
            else
                keys = MotionText::vectorEnvelope(vectors[v]->frames, vectors[v]->values, axis, sign,
                                                  vectors[v]->mode == KeyTrack::Interpolation::step);
        }

    std::vector<double> frames = item.rotation.frames;
    std::vector<RotationMath::Quat> turns;
    for (const std::vector<double>& value : item.rotation.values)
        turns.push_back(RotationMath::mirrored(RotationMath::quatOf(value)));
    if (frames.empty()) {
        frames.push_back(0.0);
        turns.push_back(RotationMath::mirrored(RotationMath::quatOf(restRotation)));
    }
    const bool step = item.rotation.mode == KeyTrack::Interpolation::step;
    std::vector<RotationMath::Angles> angles;
    RotationMath::Angles previous;
    for (const RotationMath::Quat& q : turns) {
        previous = RotationMath::continued(RotationMath::toAngles(q), previous);
        angles.push_back(previous);
    }
    if (!step)
        for (size_t k = 0; k + 1 < frames.size() && !item.resampled; k++)
            for (double f = std::floor(frames[k]) + 0.5; f < frames[k + 1]; f += 0.5) {
                if (f <= frames[k])
                    continue;
                const double t = (f - frames[k]) / (frames[k + 1] - frames[k]);
                if (RotationMath::angleBetween(
                        RotationMath::fromAngles(RotationMath::lerp(angles[k], angles[k + 1], t)),
                        RotationMath::slerp(turns[k], turns[k + 1], t)) > kMostTurnError) {
                    item.resampled = true;
                    break;
                }
            }
    if (item.resampled) {
        std::vector<double> everyFrame;
        std::vector<RotationMath::Angles> sampled;
        previous = RotationMath::Angles();
        for (double f = frames.front(); f < frames.back(); f = std::floor(f) + 1.0)
            everyFrame.push_back(f);
        everyFrame.push_back(frames.back());
        for (double f : everyFrame) {
            previous = RotationMath::continued(RotationMath::toAngles(KeyTrack::turnBetween(frames, turns, false, f)),
                                               previous);
            sampled.push_back(previous);
        }
        frames = everyFrame;
        angles = sampled;
    }
    for (int c = 0; c < 3; c++) {
        MotionText::Envelope keys;
        for (size_t k = 0; k < frames.size(); k++)
            keys.push_back(MotionText::Key{frames[k], c == 0   ? angles[k].heading
                                                      : c == 1 ? angles[k].pitch
                                                               : angles[k].bank});
        channels[3 + c] = step ? MotionText::stepped(keys) : keys;
    }
    return MotionText::channels(channels, 9, fps);
}

// An item written without its parent: its place in the world at every frame its
// chain moves (once otherwise), as a turn and scales along the turned axes
// that carry its vertices nearest to where the file puts them.
std::string ItemMotion::baked(int item) const {
    MotionText::Envelope channels[9];
    RotationMath::Angles previous;
    const int last = items.chainMoves(item) ? frameCount : 0;
    for (int frame = 0; frame <= last; frame++) {
        const aiMatrix4x4 world = items.worldAt(item, frame);
        const double m[3][3] = {
            {world.a1, world.a2, world.a3}, {world.b1, world.b2, world.b3}, {world.c1, world.c2, world.c3}};
        double r[3][3], stretch[3];
        ShearFit::fitTurnAndScale(m, items[size_t(item)].spread, r, stretch);
        // mirrored: S R S
        double mirroredTurn[3][3];
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                mirroredTurn[i][j] = (i == 2) != (j == 2) ? -r[i][j] : r[i][j];
        previous = RotationMath::continued(RotationMath::anglesOf(mirroredTurn), previous);
        const double values[9] = {scale * world.a4, scale * world.b4, -scale * world.c4,
                                  previous.heading, previous.pitch,   previous.bank,
                                  stretch[0],       stretch[1],       stretch[2]};
        for (int c = 0; c < 9; c++)
            channels[c].push_back(MotionText::Key{double(frame), values[c]});
    }
    return MotionText::channels(channels, 9, fps);
}
