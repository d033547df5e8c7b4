/*
 * Keeps growable heap arrays of 4x4 matrices and, over them, one process-wide layer. The layer
 * holds model-view, projection and texture stacks and a pointer to the current one. Each layer
 * call except freeMatrixStacks starts with ensureMatrixStacks, which on first use gives each stack
 * an identity base. Edits post-multiply the current top in place through mat4Multiply.
 */
#include "SxMatrixStack.h"

#include <algorithm>

void matrixStackInit (MatrixStack4f* stack)
{
    stack->capacity = 30;
    stack->count = 0;
    stack->top = nullptr;
    stack->slots = new Matrix4f[30];
}

void matrixStackPush (MatrixStack4f* stack, const Matrix4f* m)
{
    // A stack that was never initialised, or was released, is initialised on its first push.
    if (stack->slots == nullptr)
        matrixStackInit (stack);

    const Matrix4f copy = *m;   // m may be the top itself, which growing moves
    stack->slots[stack->count] = copy;
    stack->top = stack->slots + stack->count;
    ++stack->count;

    // Growth follows the push that fills the last slot, so the next write always has a free slot.
    // With capacity 30, the 30th push raises it to 80 and copies the 30 old slots. top is
    // re-pointed into the new array; pointers taken from the old one no longer apply.
    if (stack->count >= stack->capacity)
    {
        stack->capacity += 50;
        auto* grown = new Matrix4f[(size_t) stack->capacity];
        std::copy (stack->slots, stack->slots + (stack->capacity - 50), grown);
        delete[] stack->slots;
        stack->slots = grown;
        stack->top = grown + (stack->count - 1);
    }
}

void matrixStackPop (MatrixStack4f* stack) noexcept
{
    // Popping more than was pushed would leave top before the first slot.
    if (stack->count <= 0)
        return;

    --stack->count;
    // top marks the last used slot, count - 1.
    stack->top = stack->count > 0 ? stack->slots + (stack->count - 1) : nullptr;
}

void matrixStackRelease (MatrixStack4f* stack) noexcept
{
    delete[] stack->slots;
    stack->slots = nullptr;
    stack->top = nullptr;
    stack->capacity = 0;
    stack->count = 0;
}

//==============================================================================
namespace
{
    struct MatrixLayer
    {
        MatrixStack4f modelView, projection, texture;
        MatrixStack4f* current = nullptr;
        bool initialised = false;
    };

    // The layer's state, shared by every caller for the life of the process.
    MatrixLayer layer;

    MatrixStack4f* stackForMode (int mode) noexcept
    {
        switch (mode)
        {
            case sxMatrixModeModelView:  return &layer.modelView;
            case sxMatrixModeProjection: return &layer.projection;
            case sxMatrixModeTexture:    return &layer.texture;
            default:                     return nullptr;
        }
    }

    Matrix4f* currentTop()
    {
        ensureMatrixStacks();
        // Points into slots; valid until a push grows that stack.
        return layer.current->top;
    }

    void multiplyTop (const Matrix4f& m)
    {
        auto* top = currentTop();
        // top x m, written into top. mat4Multiply copies its operands, so out may be a.
        mat4Multiply (top, top, &m);
    }
}

void ensureMatrixStacks()
{
    if (layer.initialised)
        return;

    Matrix4f identity;
    mat4Identity (&identity);

    for (auto* s : { &layer.modelView, &layer.projection, &layer.texture })
    {
        matrixStackInit (s);
        matrixStackPush (s, &identity);
    }

    layer.current = &layer.modelView;
    layer.initialised = true;
}

void freeMatrixStacks() noexcept
{
    for (auto* s : { &layer.modelView, &layer.projection, &layer.texture })
        matrixStackRelease (s);

    // Clearing initialised lets the next layer call rebuild all three stacks from identity.
    layer.initialised = false;
    layer.current = nullptr;
}

void setMatrixMode (int mode)
{
    ensureMatrixStacks();

    if (auto* s = stackForMode (mode))
        layer.current = s;
}

void pushCurrentMatrix()
{
    ensureMatrixStacks();
    // Duplicates the top, so later edits change the copy and a pop restores the earlier matrix.
    matrixStackPush (layer.current, layer.current->top);
}

void popCurrentMatrix()
{
    ensureMatrixStacks();

    // The base matrix stays, so there is always a top to work on.
    if (layer.current->count > 1)
        matrixStackPop (layer.current);
}

void loadIdentityMatrix()                    { mat4Identity (currentTop()); }
void loadCurrentMatrix (const Matrix4f* m)   { mat4Assign (currentTop(), m); }
void multiplyCurrentMatrix (const Matrix4f* m) { multiplyTop (*m); }

void translateCurrentMatrix (float x, float y, float z)
{
    Matrix4f t;
    multiplyTop (*mat4Translation (&t, x, y, z));
}

void rotateCurrentMatrix (float angle, float x, float y, float z)
{
    const Vector3f axis { x, y, z };
    Matrix4f r;
    // Degrees are converted here; the axis builder normalises x, y, z.
    multiplyTop (*mat4RotationAxis (&r, &axis, mathDegreesToRadians (angle)));
}

void scaleCurrentMatrix (float x, float y, float z)
{
    Matrix4f s;
    multiplyTop (*mat4Scaling (&s, x, y, z));
}

void getModeMatrix (int mode, Matrix4f* out)
{
    ensureMatrixStacks();

    if (auto* s = stackForMode (mode))
        *out = *s->top;
}

const MatrixStack4f* getModeStack (int mode)
{
    ensureMatrixStacks();
    return stackForMode (mode);
}
