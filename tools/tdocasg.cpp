#include "tools/tdocasg.h"

TDocAsg::TDocAsg() = default;
TDocAsg::~TDocAsg() = default;

void TDocAsg::RefreshPieceContent(TPiece*) {}
