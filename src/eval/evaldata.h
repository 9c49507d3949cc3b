#pragma once
// The scratch record of one evaluation: every term's result per colour and
// the pawn sets and attack maps the terms share. Cleared at the start of
// every evaluation; the evaluation display reads it afterwards.
#include "board/attack.h"
#include "board/bitboard.h"

struct ptable_t;

struct evaldata_t {
  BitBoard passed[2];         // passed pawns
  BitBoard weak[2];           // backward pawns and pawns of isolated files
  BitBoard attacked[2];       // squares attacked by the side's pawns
  BitBoard backward[2];       // backward pawns
  BitBoard blocked[2];        // own pawns with an enemy pawn directly in front
  int real_pawns[2];          // pawn count minus the extra pawns of isolated files
  int score_p[2], score_b[2], score_n[2], score_r[2], score_q[2];
  int score_dev[2];           // development
  BitBoard moved, moved_twice;  // squares whose piece has moved (twice); valid when moved_known
  bool moved_known;           // the development terms of both sides share one count of the moves
  int score_k_1[2];           // first king term (pawn shelter, ending king)
  BitBoard pinned;            // pieces of either colour pinned by an enemy slider
  int score_k_attack[2];      // weighted attacks on the squares around the enemy king
  int score_k_attack_nb[2];   // pieces taking part in those attacks
  int score_ks[2];            // attack-based king safety
  int score_k[2];             // first king term plus attack-based king safety
  int ctl[2][7];              // mobility and centre control by colour and piece kind
  attack_t attack;            // attack sets of the mobility pass
  ptable_t *ptable;           // the pawn table of the evaluating thread
};

// Clears every field.
void EvalDataInit(evaldata_t *evaldata);
