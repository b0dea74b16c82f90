#pragma once

// The form of a character that find compares: full-width and half-width forms
// become their ordinary forms (Ａ→A, １→1, the ideographic space→space,
// half-width katakana→katakana), letters their case-folded form (A→a) and
// Traditional Han characters their Simplified form (張→张, from OpenCC).
// Everything else stays as it is. Cheap: one table look-up for the Basic
// Multilingual Plane.
char32_t foldForFind(char32_t c);
