#pragma once
// The switches of the search (search_t): what the options and the tuned
// constants make of it. Read by the search, the evaluation and the history
// table; includes nothing, so that every one of them can sit above it.

struct option_list_t;

// Switches and tuning values of the search, refreshed from the options.
struct search_t {
  int UseNull;
  int UseNullVer;
  int UseFut;
  int LateMovePruning;
  int UseLMR;
  int UseIID;
  int IIDDepth;
  int IIDMargin;
  int UseSE;
  int SEDepth;
  int AggressiveLMR;
  int UseAspiration;
  int AspirationWindow;
  int AspirationGrowth;
  int UseMateDistancePruning;
  int UseTT;
  int UseMateScores;
  int UseTTinPV;
  int UseMateScoresinPV;
  int UseHistory;
  int LazyEvalMargin1;  // first margin of the lazy evaluation (posdiff)
  int LazyEvalMargin2;  // second margin (lazydiff)
  int DeltaMargin;
  int Razoring;
  int PanickTimeFactor, ReserveMoves, ProjectedMoves, SuddenDeathMoves;
  float PonderCredit, FinalCutoff;
  int UseGTB;
  int DumpTree;
  int DumpId;
  int SaveTT;
  int FutMarginsAmpli, FutMarginsBias;
  int FutMargins[5];
  int HistoryGood, HistoryBad;
  int SafetyDelta;
  int SeePruneDepth;
  int T1, T2, T3, T4, T5;
  int MultiPV;          // lines the root search reports, best first
  int MoveOverhead;     // milliseconds kept back on every move for lag
  int LimitStrength;    // play below full strength, at about Elo
  int Elo;
  int ShowWDL;          // UCI lines carry win/draw/loss chances beside the score
  int SyzygyPieces;      // most pieces of a position the Syzygy tables answer (0: none)
  int SyzygyProbeDepth;  // the search probes them from this depth on
  int Syzygy50MoveRule;  // a cursed win or blessed loss is a draw
};

extern search_t search;

// Refreshes search and the search's tables from the options (at the start of
// every search and after every option change). The defaults are the option
// table's: a caller without the program's registry builds one with OptionInit.
void SearchInit(option_list_t *options);
