#pragma once
// The header block at the front of a Polyglot book written by the converter:
// lines of text cut into 16-byte records of key 0, which sort before every
// real entry and never match a position.

// Results of the header functions.
enum {
  PGHEADER_OK = 0,
  PGHEADER_NO_MEMORY = 1,
  PGHEADER_BAD_PARAMETER = 5
};

// Most variant lines a header may name.
inline constexpr int PGHEADER_MAX_VARIANTS = 998;

// Builds "@PG@\n1.0\n<N+1>\n<N>\n<variants>\n<comment>" (N variant lines) into
// a malloc'ed string (*header; free with free()). Variants must be lower-case
// words without blanks, one per line. PGHEADER_...
int pgheader_create(char **header, const char *variants, const char *comment);
// The raw form of a header text: 8 zero bytes and 8 text bytes per record,
// the text with its terminating zero padded to a multiple of 8. *raw_header is
// malloc'ed (free with free()), *size its length in bytes. PGHEADER_...
int pgheader_create_raw(char **raw_header, const char *header, unsigned int *size);
