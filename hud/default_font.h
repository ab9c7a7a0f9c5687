#pragma once

// The font built into the engine: the bundled DejaVu Sans image and descriptor made by
// tools/make_font (the same bytes as Data/font.png and Data/font.fnt), embedded at build time
// together with their licence (Data/font-LICENSE.txt). Used when the data folder has no font.
extern const unsigned char kDefaultFontImage[];
extern const unsigned long kDefaultFontImageSize;
extern const unsigned char kDefaultFontDescriptor[];
extern const unsigned long kDefaultFontDescriptorSize;
extern const unsigned char kDefaultFontLicence[];
extern const unsigned long kDefaultFontLicenceSize;
