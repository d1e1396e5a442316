// The 3D models: a box-built humanoid for the human and goblin kinds, its tweak donors, and two
// props (a torch and a chest).
#include "mesh_builder.h"
#include "sample_content.h"

namespace dodari::sample {

namespace {

// How one humanoid looks. Sizes are in file units (128 to a view unit); y grows downwards, the
// feet stand on y = 0 and the character faces -z.
struct BodyStyle {
    float height = 1.0f;    // scales every y
    float headSize = 1.0f;  // scales the head box about its centre
    float chestWidth = 1.0f;
    float legWidth = 1.0f;
    TVector3 shift;         // the whole model, after building (donors are modelled off the origin)
    std::string skin;       // head
    std::string tunic;      // torso and arms
    std::string leggings;
    std::string cape;       // keyed texture of the cape; empty: no cape
};

std::vector<std::uint8_t> humanoid(const BodyStyle& s)
{
    MeshBuilder m;
    const int skin = m.texture(s.skin);
    const int tunic = m.texture(s.tunic);
    const int legs = m.texture(s.leggings);
    auto y = [&](float v) { return v * s.height; };

    // Legs: the soles are left untextured.
    const float lw = 9.0f * s.legWidth;
    const auto leftLeg = m.box({13.0f - lw, y(-90), -9}, {13.0f + lw, 0, 9}, legs, -1);
    const auto rightLeg = m.box({-13.0f - lw, y(-90), -9}, {-13.0f + lw, 0, 9}, legs, -1);
    const int leftHip = m.point({13, y(-90), 0});
    const int rightHip = m.point({-13, y(-90), 0});
    const int waist = m.point({0, y(-90), 0});

    // Torso and arms.
    const float cw = 24.0f * s.chestWidth;
    const auto torso = m.box({-cw, y(-150), -12}, {cw, y(-90), 12}, tunic, tunic);
    const auto leftArm = m.box({cw + 1, y(-148), -6}, {cw + 12, y(-92), 6}, tunic, skin);
    const auto rightArm = m.box({-cw - 12, y(-148), -6}, {-cw - 1, y(-92), 6}, tunic, skin);
    const int leftShoulder = m.point({cw + 6, y(-146), 0});
    const int rightShoulder = m.point({-cw - 6, y(-146), 0});
    const int leftHand = m.point({cw + 6, y(-90), 0});
    const int rightHand = m.point({-cw - 6, y(-90), 0});
    const int neck = m.point({0, y(-150), 0});

    // Head.
    const float hs = 13.0f * s.headSize;
    const float headMid = y(-165);
    const auto head = m.box({-hs, headMid - hs, -hs}, {hs, headMid + hs, hs}, skin, skin);

    // The cape: four strips, one per transparency range (darkening, blended, two additive).
    std::vector<int> cape;
    if (!s.cape.empty()) {
        const int capeTexture = m.texture(s.cape);
        const float values[] = {-0.5f, 0.5f, 1.5f, 2.5f};
        for (int i = 0; i < 4; ++i) {
            const float x0 = -cw + i * cw / 2, x1 = x0 + cw / 2;
            const auto strip = m.quad({TVector3{x1, y(-148), 14}, TVector3{x0, y(-148), 14}, TVector3{x0, y(-60), 15},
                                       TVector3{x1, y(-60), 15}},
                                      capeTexture, values[i]);
            cape.insert(cape.end(), strip.begin(), strip.end());
        }
        // An opaque keyed patch on the back: the cape's black texels are cut out.
        const auto patch = m.quad({TVector3{8, y(-140), 12.5f}, TVector3{-8, y(-140), 12.5f},
                                   TVector3{-8, y(-110), 12.5f}, TVector3{8, y(-110), 12.5f}},
                                  capeTexture, 0.0f);
        cape.insert(cape.end(), patch.begin(), patch.end());
    }

    // Groups: the chest carries the whole upper body, so turning it turns head and arms too
    // (the animator poses the later groups first).
    m.group("chest", waist,
            join({torso, leftArm, rightArm, head, cape, {neck, leftShoulder, rightShoulder, leftHand, rightHand}}));
    m.group("head", neck, head);
    m.group("left_arm", leftShoulder, join({leftArm, {leftHand}}));
    m.group("right_arm", rightShoulder, join({rightArm, {rightHand}}));
    m.group("left_leg", leftHip, leftLeg);
    m.group("right_leg", rightHip, rightLeg);

    // Body parts for tweaks; the junction points belong to both parts they join.
    m.selection("HEAD", join({head, {neck}}));
    m.selection("CHEST", join({torso, leftArm, rightArm, cape,
                               {neck, waist, leftShoulder, rightShoulder, leftHand, rightHand}}));
    m.selection("LEGGINGS", join({leftLeg, rightLeg, {leftHip, rightHip, waist}}));

    m.namedPoint("HEAD2CHEST", neck);
    m.namedPoint("CHEST2LEGGINGS", waist);
    m.namedPoint("PRIMARY_ATTACH", rightHand);
    m.namedPoint("LEFT_ATTACH", leftHand);
    m.namedPoint("VIEW_ATTACH", head[0]);
    m.shift(s.shift);
    return m.bytes();
}

BodyStyle humanStyle()
{
    BodyStyle s;
    s.skin = kTextures + "human_skin.bmp";
    // The tunic is stored as a JPEG; models name textures by path, whatever the file's extension.
    s.tunic = kTextures + "human_tunic.bmp";
    s.leggings = kTextures + "human_leggings.tga";
    s.cape = kTextures + "human_cape.bmp";
    return s;
}

void addHumanModels(SampleGame& game)
{
    const std::string folder = kMeshes + "NPC\\human_base\\";
    game.addEntry(kGraph, folder + "human_base.ftl", humanoid(humanStyle()));

    // Donors, each modelled away from the origin so that aligning on the junctions shows.
    BodyStyle helmet = humanStyle();
    helmet.headSize = 1.35f;
    helmet.skin = kTextures + "helmet_iron.tga";
    helmet.shift = {40, -25, 0};
    game.addEntry(kGraph, folder + "TWEAKS\\helmet_head.ftl", humanoid(helmet));

    BodyStyle chest = humanStyle();
    chest.chestWidth = 1.3f;
    chest.tunic = kTextures + "armor_steel.bmp";
    chest.cape.clear();
    game.addEntry(kGraph, folder + "TWEAKS\\armor_chest.ftl", humanoid(chest), raw());

    BodyStyle leggings = humanStyle();
    leggings.legWidth = 1.4f;
    leggings.leggings = kTextures + "leggings_chain.jpg";
    leggings.shift = {-30, 10, 5};
    game.addEntry(kGraph, folder + "TWEAKS\\armor_leggings.ftl", humanoid(leggings), dictionary(2048));

    BodyStyle full = humanStyle();
    full.headSize = 1.3f;
    full.chestWidth = 1.25f;
    full.legWidth = 1.35f;
    full.skin = kTextures + "helmet_iron.tga";
    full.tunic = kTextures + "armor_steel.bmp";
    full.leggings = kTextures + "leggings_chain.jpg";
    // A chest is taken as modelled (only heads and leggings are aligned), so this donor stays in place.
    game.addEntry(kGraph, folder + "TWEAKS\\full_armor.ftl", humanoid(full));
}

void addGoblinModels(SampleGame& game)
{
    BodyStyle goblin;
    goblin.height = 0.7f;
    goblin.headSize = 1.2f;
    goblin.chestWidth = 0.8f;
    goblin.legWidth = 0.8f;
    goblin.skin = kTextures + "goblin_skin.bmp";
    goblin.tunic = kTextures + "goblin_rags.tga";
    goblin.leggings = kTextures + "goblin_rags.tga";
    const std::string folder = kMeshes + "NPC\\goblin_base\\";
    game.addEntry(kGraph, folder + "goblin_base.ftl", humanoid(goblin));

    BodyStyle chief = goblin;
    chief.height = 0.85f;
    chief.chestWidth = 1.1f;
    chief.cape = kTextures + "human_cape.bmp";
    game.addEntry(kGraph, folder + "goblin_chief.ftl", humanoid(chief));
}

void addTorch(SampleGame& game)
{
    MeshBuilder m;
    const int wood = m.texture(kTextures + "chest_wood.jpg");
    const int flame = m.texture(kTextures + "torch_flame.tga");
    const auto handle = m.box({-3, -60, -3}, {3, 0, 3}, wood, -1);
    // Two crossed additive quads for the flame.
    const auto flameA = m.quad({TVector3{-8, -85, 0}, TVector3{8, -85, 0}, TVector3{8, -58, 0}, TVector3{-8, -58, 0}},
                               flame, 1.5f);
    const auto flameB = m.quad({TVector3{0, -85, -8}, TVector3{0, -85, 8}, TVector3{0, -58, 8}, TVector3{0, -58, -8}},
                               flame, 1.5f);
    const int grip = m.point({0, -20, 0});
    const int fire = m.point({0, -70, 0});
    m.group("handle", grip, handle);
    m.group("flame", fire, join({flameA, flameB}));
    m.namedPoint("PRIMARY_ATTACH", grip);
    m.namedPoint("FIRE", fire);
    game.addEntry(kGraph, kMeshes + "items\\provisions\\torch\\torch.ftl", m.bytes());
}

void addChest(SampleGame& game)
{
    MeshBuilder m;
    const int wood = m.texture(kTextures + "chest_wood.jpg");
    const int iron = m.texture(kTextures + "armor_steel.bmp");
    const auto body = m.box({-40, -40, -25}, {40, 0, 25}, wood, wood);
    const auto lid = m.box({-41, -52, -26}, {41, -40, 26}, wood, wood);
    const auto lock = m.box({-5, -44, -28}, {5, -34, -26}, iron, iron);
    const int bottom = m.point({0, 0, 0});
    const int hinge = m.point({0, -40, 25});
    m.group("body", bottom, join({body, lock}));
    m.group("lid", hinge, lid);
    m.selection("lid", lid);
    m.namedPoint("LOCK", lock[0]);
    game.addEntry(kGraph, kMeshes + "items\\container\\chest\\chest.ftl", m.bytes());
}

} // namespace

void addModels(SampleGame& game)
{
    addHumanModels(game);
    addGoblinModels(game);
    addTorch(game);
    addChest(game);
}

} // namespace dodari::sample
