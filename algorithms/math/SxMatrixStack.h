#pragma once

#include "SxMatrix3d.h"

/**
    A growable stack of 4x4 matrices, and on top of it a process-wide current-matrix layer
    in the manner of fixed-function OpenGL: model-view, projection and texture stacks
    chosen by the OpenGL matrix-mode values, whose top matrix is loaded, multiplied,
    translated, rotated and scaled in place.

    The layer is process-wide state without a lock: use it from one thread at a time.
*/
struct MatrixStack4f
{
    int capacity = 0;               ///< matrix slots allocated
    int count = 0;                  ///< matrices on the stack
    Matrix4f* top = nullptr;        ///< slot count - 1; null when empty
    Matrix4f* slots = nullptr;      ///< owned array of capacity matrices
};

constexpr int sxMatrixModeModelView = 0x1700;
constexpr int sxMatrixModeProjection = 0x1701;
constexpr int sxMatrixModeTexture = 0x1702;

/** 30 empty slots. */
void matrixStackInit (MatrixStack4f* stack);

/** Copies m on top; the push that fills the last slot grows the stack by 50 slots. */
void matrixStackPush (MatrixStack4f* stack, const Matrix4f* m);

/** Removes the top matrix; an empty stack stays empty. */
void matrixStackPop (MatrixStack4f* stack) noexcept;

/** Frees the slots: capacity and count 0, top null. */
void matrixStackRelease (MatrixStack4f* stack) noexcept;

//==============================================================================
// The current-matrix layer. Every operation first makes sure the three stacks exist,
// each holding the identity.

void ensureMatrixStacks();
void freeMatrixStacks() noexcept;

/** 0x1700, 0x1701, 0x1702 select a stack; any other value keeps the current one. */
void setMatrixMode (int mode);
void pushCurrentMatrix();

/** Pops the current stack, never below its base matrix. */
void popCurrentMatrix();
void loadIdentityMatrix();
void loadCurrentMatrix (const Matrix4f* m);

/** top = top x m, and likewise for the builders below. */
void multiplyCurrentMatrix (const Matrix4f* m);
void translateCurrentMatrix (float x, float y, float z);

/** Angle in degrees about the axis (normalised by the builder). */
void rotateCurrentMatrix (float angle, float x, float y, float z);
void scaleCurrentMatrix (float x, float y, float z);

/** Copies the top of the stack the mode names; another mode leaves out unchanged. */
void getModeMatrix (int mode, Matrix4f* out);

/** The stack a mode names, or null (for inspection). */
const MatrixStack4f* getModeStack (int mode);
