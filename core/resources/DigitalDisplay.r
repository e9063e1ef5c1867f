// The bitmap font of digital read-outs: digits, 'E', '-' and '+' (137), ':' and '.' (151).
resource 'PICT' (137) png "digital-digits.png";
resource 'PICT' (151) png "digital-punctuation.png";

// The digits of the LCD displays come from the same strip: PICT 137, 10 x 16 glyphs side by side, no gap, no
// vertical offset; glyph 15 (the blank of leading-zero blanking) falls on an empty cell of the strip.
resource 'DIGX' (128) $"0089 000A 0010 0000 0000";

// The face of the analogue clock.
resource 'PICT' (160) png "clock-face.png";
