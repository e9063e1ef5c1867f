// The operators and functions of the variable kinds, as the expression menus list them (9520 texts, 9522
// numbers) and, entry for entry, what each inserts into an expression, "…" marking where the insertion point
// goes (9521, 9523).

resource 'STR#' (9520, "Text operators", purgeable) {
    "+";
    "val";
    "len";
    "hex2dec";
    "upper";
    "lower";
};

resource 'STR#' (9521, "Text operator insertions", purgeable) {
    " + …";
    "val(…)";
    "len(…)";
    "hex2dec(…)";
    "upper(…)";
    "lower(…)";
};

resource 'STR#' (9522, "Number operators", purgeable) {
    "+";
    "-";
    "*";
    "/";
    "%";
    "^";
    "&";
    "|";
    "xor";
    "<<";
    ">>";
    "&&";
    "||";
    "str";
    "dec2hex";
    "neg";
    "abs";
    "round";
    "ceil";
    "floor";
    "sqrt";
    "exp";
    "log";
    "log10";
    "sin";
    "cos";
    "tan";
    "asin";
    "acos";
    "atan";
    "tanh";
    "deg";
    "rad";
    "rand";
    "logicalnot";
    "bitwisenot";
};

resource 'STR#' (9523, "Number operator insertions", purgeable) {
    " + …";
    " - …";
    " * …";
    " / …";
    " % …";
    " ^ …";
    " & …";
    " | …";
    " xor …";
    " << …";
    " >> …";
    " && …";
    " || …";
    "str(…)";
    "dec2hex(…)";
    "neg(…)";
    "abs(…)";
    "round(…)";
    "ceil(…)";
    "floor(…)";
    "sqrt(…)";
    "exp(…)";
    "log(…)";
    "log10(…)";
    "sin(…)";
    "cos(…)";
    "tan(…)";
    "asin(…)";
    "acos(…)";
    "atan(…)";
    "tanh(…)";
    "deg(…)";
    "rad(…)";
    "rand(…)";
    "logicalnot(…)";
    "bitwisenot(…)";
};
