#include "CCGridBase.h"

#include <cstdint>

#include "CCNodeServices.h"
#include "Foundation/NSException.h"
#include "Foundation/NSStringFormat.h"

NS_IMPLEMENT_CLASS(CCGridBase, NSObject)

void CCGridBase::setActive(bool active) {
    active_ = active;
    if (!active) ccDirectorRestoreProjection();
}

void CCGridBase::beforeDraw() {}

void CCGridBase::afterDraw(CCNode*) {}

void CCGridBase::blit() { NSException::raise("GridBase", "Abstract class needs implementation"); }

void CCGridBase::reuse() { NSException::raise("GridBase", "Abstract class needs implementation"); }

void CCGridBase::calculateVertexPoints() { NSException::raise("GridBase", "Abstract class needs implementation"); }

std::string CCGridBase::description() const {
    return NSFormat("<%s = %08X | Dimensions = %ix%i>", className(), reinterpret_cast<uintptr_t>(this), gridSize_.x,
                    gridSize_.y);
}
