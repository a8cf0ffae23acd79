// The environment baked for ambient light and reflections: the light a face receives from
// the cube, the blurred levels for rough surfaces, and GL's cube layout.
#include <gtest/gtest.h>

#include "platform/render/EnvironmentCube.h"

namespace {

using pk::EnvironmentCube;
using pk::Vec3;

void expectNear(Vec3 a, Vec3 b, float tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

EnvironmentCube filled(int size, Vec3 (*light)(Vec3)) {
    EnvironmentCube cube(size);
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) cube.at(f, x, y) = light(cube.direction(f, x, y));
    return cube;
}

TEST(EnvironmentCube, AUniformSurroundLightsEveryFaceAndEveryLevelWithItsOwnColour) {
    const EnvironmentCube cube = filled(16, [](Vec3) { return Vec3(0.3f, 0.5f, 0.9f); });
    const pk::Irradiance light = cube.irradiance();
    for (Vec3 n : {Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(1, 0, 0), glm::normalize(Vec3(-1, 2, 3))})
        expectNear(light.at(n), Vec3(0.3f, 0.5f, 0.9f), 0.01f, "irradiance");
    expectNear(cube.average(), Vec3(0.3f, 0.5f, 0.9f), 1e-4f, "average");
    const auto levels = cube.reflectionLevels(4);
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_EQ(levels[3].size(), 2);
    for (const EnvironmentCube& level : levels) expectNear(level.at(2, 0, level.size() - 1), Vec3(0.3f, 0.5f, 0.9f), 1e-3f, "level");
}

TEST(EnvironmentCube, ASkyBrighterAboveLightsUpFacingFacesMoreAndMatchesTheCosineIntegral) {
    // Light = max(y, 0): an up-facing face receives the cosine-weighted mean, 2/3; a
    // down-facing one nothing, a sideways one 2 / (3 pi).
    const EnvironmentCube cube = filled(32, [](Vec3 d) { return Vec3(std::max(d.y, 0.0f)); });
    const pk::Irradiance light = cube.irradiance();
    EXPECT_NEAR(light.at(Vec3(0, 1, 0)).x, 2.0f / 3.0f, 0.03f);
    EXPECT_NEAR(light.at(Vec3(0, -1, 0)).x, 0.0f, 0.03f);
    EXPECT_NEAR(light.at(Vec3(1, 0, 0)).x, 2.0f / (3.0f * 3.14159265f), 0.03f);

    const pk::SkyLook sky;
    const Vec3 sun = glm::normalize(Vec3(-0.45f, -0.8f, -0.35f));
    const pk::Irradiance outdoor = EnvironmentCube::ofSky(sky, sun, Vec3(2.6f, 2.45f, 2.2f), 16).irradiance();
    const Vec3 up = outdoor.at(Vec3(0, 1, 0)), down = outdoor.at(Vec3(0, -1, 0));
    EXPECT_GT(up.z, down.z * 2.0f) << "the blue sky above outshines the ground below";
    EXPECT_GT(glm::length(up), glm::length(sky.ground));
    // The lit shader evaluates the first two bands only (c0 + c1 y + c2 z + c3 x): the same holds there.
    const auto p = outdoor.polynomial();
    EXPECT_GT((p[0] + p[1]).z, (p[0] - p[1]).z * 2.0f);
}

TEST(EnvironmentCube, DirectionsFollowGlsCubeLayoutAndRoughLevelsSpreadTheSun) {
    // The middle of each face looks along its axis, +x -x +y -y +z -z.
    const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) expectNear(EnvironmentCube::direction(f, 0.0f, 0.0f), axes[f], 1e-6f, "face " + std::to_string(f));
    // GL: on +x, s grows towards -z and t towards -y; on +y, s towards +x and t towards +z.
    EXPECT_LT(EnvironmentCube::direction(0, 0.9f, 0.0f).z, 0.0f);
    EXPECT_LT(EnvironmentCube::direction(0, 0.0f, 0.9f).y, 0.0f);
    EXPECT_GT(EnvironmentCube::direction(2, 0.9f, 0.0f).x, 0.0f);
    EXPECT_GT(EnvironmentCube::direction(2, 0.0f, 0.9f).z, 0.0f);

    // One bright texel: the sharp level keeps it to itself, the rough ones spread it wider
    // and dimmer, and a texel on the next face across an edge sees it as its neighbour does.
    EnvironmentCube cube(8);
    cube.at(4, 7, 4) = Vec3(100.0f);  // +z face, at its +x edge
    const auto levels = cube.reflectionLevels(3);
    EXPECT_EQ(levels[0].at(4, 7, 4).x, 100.0f);
    const float peak1 = levels[1].at(4, 3, 2).x, peak2 = levels[2].at(4, 1, 1).x;
    EXPECT_GT(peak1, peak2);
    EXPECT_GT(peak1, 0.0f);
    EXPECT_NEAR(levels[1].at(0, 0, 2).x, levels[1].at(4, 3, 2).x, peak1 * 0.5f) << "+x's edge beside +z's sees the same glow";
    EXPECT_LT(levels[1].at(5, 0, 2).x, peak1 * 0.01f) << "the face behind sees none of it";
}

}  // namespace
