#pragma once

// How the measurement tables write numbers: with a fixed number of decimals or of significant digits, as the
// panel preferences say. The module sets it; the lists apply it to the variables' number format before each row.

namespace measure_format {

void Set(bool fixedDecimals, short precision);
// Puts the format in force for the variables' texts.
void Apply();
// Whole numbers, for columns shown as integers.
void ApplyInteger();

} // namespace measure_format
