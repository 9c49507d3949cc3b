/*
 * Two steps lead from header text to the bytes at the front of a book. pgheader_create checks the
 * variant list and formats the text; pgheader_create_raw cuts any zero-terminated text into
 * records with zero keys. Both set their output to null once the arguments pass the null check, so
 * a later failure leaves the caller nothing to free.
 */
#include "book/pgheader.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int pgheader_create(char **header, const char *variants, const char *comment) {
  if (header == nullptr || variants == nullptr || comment == nullptr) return PGHEADER_BAD_PARAMETER;
  *header = nullptr;
  int lines = 1;
  for (const char *p = variants; *p; p++) {
    // isupper is undefined for negative values, so a char above 127 has to become unsigned first.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == ' ' || isupper(c)) return PGHEADER_BAD_PARAMETER;
    if (c == '\n') lines++;
  }
  if (lines > PGHEADER_MAX_VARIANTS) return PGHEADER_BAD_PARAMETER;
  const char *format = "@PG@\n1.0\n%d\n%d\n%s\n%s";
  const int length = snprintf(nullptr, 0, format, lines + 1, lines, variants, comment);
  if (length < 0) return PGHEADER_BAD_PARAMETER;
  char *text = static_cast<char *>(malloc(static_cast<size_t>(length) + 1));
  if (text == nullptr) return PGHEADER_NO_MEMORY;
  snprintf(text, static_cast<size_t>(length) + 1, format, lines + 1, lines, variants, comment);
  *header = text;
  return PGHEADER_OK;
}

int pgheader_create_raw(char **raw_header, const char *header, unsigned int *size) {
  if (raw_header == nullptr || header == nullptr || size == nullptr) return PGHEADER_BAD_PARAMETER;
  *raw_header = nullptr;
  *size = 0;
  const size_t text = strlen(header) + 1;  // with the terminating zero
  // Rounds up to whole pieces: 7 characters and the zero fill one piece (16 raw bytes), 8
  // characters need two (32 raw bytes).
  const size_t padded = (text + 7) / 8 * 8;
  const size_t bytes = 2 * padded;
  char *raw = static_cast<char *>(calloc(bytes, 1));
  if (raw == nullptr) return PGHEADER_NO_MEMORY;
  // Each record: a key of 0 (8 zero bytes), then 8 bytes of the text.
  for (size_t piece = 0; piece < padded / 8; piece++) {
    const size_t start = piece * 8;
    const size_t n = start < text ? (text - start < 8 ? text - start : 8) : 0;
    memcpy(raw + piece * 16 + 8, header + start, n);
  }
  *raw_header = raw;
  *size = static_cast<unsigned int>(bytes);
  return PGHEADER_OK;
}
