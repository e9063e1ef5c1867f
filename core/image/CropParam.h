#pragma once

// How an image is fitted to another frame: 0 scale, 1 centre and cut or pad, 2 fit keeping proportions,
// 4 ask the user; the layer manager decides 3, 6 and 7 itself.
typedef short CropParam;

enum : CropParam { kCropScale = 0, kCropCentre = 1, kCropFit = 2, kCropAsk = 4 };
