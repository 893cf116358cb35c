#pragma once
// What the node tree asks of a grid effect. The real grids (a 3D mesh and a
// tiled mesh, with their texture grabber) subclass this and fill in the
// drawing; the node only tests `active` and calls the two draw hooks:
//   visit: beforeDraw, transformAncestors, transform, children and draw, afterDraw(node)
// While a grid is active the node's camera is applied by afterDraw, not by
// the node's transform.
#include "Foundation/NSObject.h"
#include "ccTypes.h"

class CCNode;

class CCGridBase : public NSObject {
    NS_CLASS(CCGridBase, NSObject)

    bool active() const { return active_; }
    // Turning a grid off puts the director's current projection back.
    virtual void setActive(bool active);

    int reuseGrid() const { return reuseGrid_; }
    void setReuseGrid(int reuseGrid) { reuseGrid_ = reuseGrid; }
    ccGridSize gridSize() const { return gridSize_; }

    // Starts capturing the node's drawing into the grid's texture.
    virtual void beforeDraw();
    // Ends the capture and draws the captured image through the mesh.
    virtual void afterDraw(CCNode* target);

    // Abstract: each raises "GridBase" / "Abstract class needs implementation".
    virtual void blit();
    virtual void reuse();
    virtual void calculateVertexPoints();

    // "<Class = ADDRESS | Dimensions = XxY>".
    std::string description() const override;

protected:
    bool active_ = false;
    int reuseGrid_ = 0;
    ccGridSize gridSize_;
};
