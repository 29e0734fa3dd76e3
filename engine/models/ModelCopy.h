// Model copies: content copied element by element through the ModelClass operations, so the
// copy owns its own arrays and names and holds its own uses of the shared textures and shaders.
#pragma once

class ModelClass;

// Appends the parts, bones and shape descriptions of source to destination (another model);
// with copySettings also the filter, culling, bound multiplier, change flags and file name.
void CopyModelContent(ModelClass& destination, ModelClass& source, bool copySettings);
// Copies channels, detail levels and triangles of a source part into a destination part.
void CopyPartContent(int sourcePart, ModelClass& destination, int destinationPart, ModelClass& source);
// Appends a copy of one triangle (all 27 floats of each vertex); its index, or -1. The source
// is read after the new triangle exists, so a triangle can be copied into its own part.
int CopyTriangle(ModelClass& destination, int destinationPart, ModelClass& source, int sourcePart, int sourceTriangle);
