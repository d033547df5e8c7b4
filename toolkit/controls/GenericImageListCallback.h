#pragma once

class GenericImageList;

//==============================================================================
/**
    Owner interface of the sliding image chooser: told which item the user chose.
*/
class GenericImageListCallback
{
public:
    virtual ~GenericImageListCallback() = default;

    /** The user chose the item at index of the list's names. Does nothing by default. */
    virtual void imageListSelectionChanged (GenericImageList* list, int index)   { (void) list; (void) index; }
};
