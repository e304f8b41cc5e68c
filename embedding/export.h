/*
 * Marks the embedding's symbols as visible outside its shared library.
 */
#pragma once

#define QUENLO_EMBEDDING_EXPORT __attribute__((visibility("default")))
