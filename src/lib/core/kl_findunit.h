#pragma once

// The scan under every split into lines: by the line rules (kl_lines.h) and
// through the lines kept in one buffer (kl_textlines.h).

// The first unit c in [from, end), or end when there is none. Looks at many
// units at a time: lines of a list are long, and every one is scanned.
const char *findUnit(const char *from, const char *end, char c);
const char16_t *findUnit(const char16_t *from, const char16_t *end, char16_t c);

// The first CR or LF in [from, end), or end when there is none: where a line
// ends by the line rules. One scan instead of one for each.
const char *findLineBreak(const char *from, const char *end);
const char16_t *findLineBreak(const char16_t *from, const char16_t *end);
