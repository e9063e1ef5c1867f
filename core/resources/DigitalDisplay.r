// The bitmap font of digital read-outs: digits, 'E', '-' and '+' (137), ':' and '.' (151).
resource 'PICT' (137) png "digital-digits.png";
resource 'PICT' (151) png "digital-punctuation.png";

// The face of the analogue clock.
resource 'PICT' (160) png "clock-face.png";
