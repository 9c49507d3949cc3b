#pragma once
// The search's settings as the options last set them (search_options_t), and the
// switches of the search under way (search_t): a snapshot of the settings and the
// tuned constants, taken when a search starts. Read by the search, the evaluation
// and the history table; includes nothing, so that every one of them can sit above it.

// What the options hand to the search, written by their hooks whenever they change.
// A search reads it only through its snapshot; what is decided before a search
// starts (pondering, the book, the lines asked for) reads it directly.
struct search_options_t {
  int UseNull;  // "NullMovePruning"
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
  int AspirationWindow;  // read, but the tuned window replaces it
  int UseMateDistancePruning;
  int UseTT;
  int UseMateScores;
  int UseTTinPV;
  int UseMateScoresinPV;
  int UseHistory;
  int Razoring;
  int UseGTB;
  int T1, T2, T3, T4, T5;
  int MultiPV;
  int LimitStrength;
  int Elo;
  int ShowWDL;
  int AnalyseMode;  // "UCI_AnalyseMode"
  int Threads;
  int Ponder;  // the GUI may let the engine think on the opponent's time
  // The clock plan.
  int PanickTimeFactor, ReserveMoves, ProjectedMoves, SuddenDeathMoves;
  int PonderCredit, FinalCutoff;  // per cent
  int MoveOverhead;               // milliseconds kept back on every move for lag
};

extern search_options_t SearchOptions;

// Switches and tuning values of the search under way.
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
  int AnalyseMode;       // the GUI analyses: every root move is searched
  int Threads;           // helper threads start or stop only between searches
};

extern search_t search;

// Takes the snapshot: fills search and the search's tables from the settings and the
// tuned constants. Iterate calls it when a search starts, and the front end when an
// option changes during a search (with the helper threads stopped). The defaults are
// the declared options': a caller without the program's registry declares them first
// (ProgramOptionsInit).
void SearchInit(const search_options_t *options);
