#pragma once

// Entity class codes: the class byte of a posted command. The script side writes them, the
// engine's dispatch reads them, so both include this one table.
enum EntityClass : int {
    kClassScene = 0, kClassObject = 1, kClassTexgfx = 2, kClassWater = 3, kClassParticle = 4,
    kClassFlare = 5, kClassLight = 6, kClassSkybox = 7, kClassFramer = 8, kClassDeform = 9,
    kClassRadiosity = 10, kClassBloom = 11, kClassBlur = 12, kClassShadow = 13, kClassCsg = 14,
    kClassFluid = 15, kClassGlow = 16,
    kClassLoad = 50, kClassDelete = 51, kClassNew = 52, kClassStatus = 53,
};
