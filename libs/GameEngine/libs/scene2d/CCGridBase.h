#pragma once
// A node's off-screen grid: while it is active the node and its subtree are
// drawn into a window-sized texture (through the grabber's framebuffer), and
// that texture is then drawn as a mesh whose vertices the grid actions move.
// The node calls the two hooks from its visit:
//   visit: beforeDraw, transformAncestors, transform, children and draw, afterDraw(node)
// While a grid is active the node's camera is applied by afterDraw, not by
// the node's transform.
//
// CCGrid3D (one vertex per grid corner, a continuous surface) and
// CCTiledGrid3D (four vertices per cell, tiles that move apart) hold the mesh.
#include <GLES/gl.h>

#include "CCGrabber.h"
#include "CCTexture2D.h"
#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "ccTypes.h"

class CCNode;

class CCGridBase : public NSObject {
    NS_CLASS(CCGridBase, NSObject)

    // A window-sized power-of-two texture of its own (RGB565 when the view's
    // colour format is, else RGBA8888), not flipped. False when there is no
    // texture.
    virtual bool initWithSize(ccGridSize gridSize);
    // Over a given texture: inactive, no reuses, the cell size in pixels,
    // the grabber attached, the mesh built.
    virtual bool initWithSize(ccGridSize gridSize, CCTexture2D* texture, bool flipped);
    // Inactive (the projection comes back), then the texture and grabber go.
    ~CCGridBase() override;

    bool active() const { return active_; }
    // Turning a grid off puts the director's current projection back. A grid
    // whose grabber has no framebuffer never turns on: its node draws plainly.
    virtual void setActive(bool active);

    int reuseGrid() const { return reuseGrid_; }
    void setReuseGrid(int reuseGrid) { reuseGrid_ = reuseGrid; }
    ccGridSize gridSize() const { return gridSize_; }
    CGPoint step() const { return step_; }
    void setStep(CGPoint step) { step_ = step; }
    CCTexture2D* texture() const { return texture_.get(); }
    void setTexture(CCTexture2D* texture);
    CCGrabber* grabber() const { return grabber_.get(); }
    void setGrabber(CCGrabber* grabber);
    bool isTextureFlipped() const { return isTextureFlipped_; }
    // A change rebuilds the mesh undeformed.
    void setIsTextureFlipped(bool flipped);

    // Starts capturing the node's drawing into the grid's texture.
    virtual void beforeDraw();
    // Ends the capture and draws the captured image through the mesh.
    virtual void afterDraw(CCNode* target);

    // Abstract: each raises "GridBase" / "Abstract class needs implementation".
    virtual void blit();
    virtual void reuse();
    virtual void calculateVertexPoints();

    // An orthographic projection of the window in pixels, identity model-view.
    void set2DProjection();
    // The director's 3D perspective over the display, looking at its middle.
    void set3DProjection();
    // Turns the model-view for the director's device orientation.
    void applyLandscape();

    // "<Class = ADDRESS | Dimensions = XxY>".
    std::string description() const override;

protected:
    bool active_ = false;
    int reuseGrid_ = 0;
    ccGridSize gridSize_;
    Ref<CCTexture2D> texture_;
    CGPoint step_;
    Ref<CCGrabber> grabber_;
    bool isTextureFlipped_ = false;

    // The texture coordinate of a vertex at pixel (x, y).
    ccTex2F texCoordFor(float x, float y) const;
};
