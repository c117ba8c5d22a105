#include "tools/tdocasg.h"

TDocAsg::TDocAsg() = default;
TDocAsg::~TDocAsg() = default;
