/* The MEX and mx operations of our substitute host. The system's sources
   include "mex.h" and compile unchanged against this header or a real host's. */
#ifndef TSK_HOST_MEX_H
#define TSK_HOST_MEX_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef size_t mwSize;
typedef size_t mwIndex;

typedef struct mxArray_tag mxArray;

typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS,
  mxSTRUCT_CLASS,
  mxLOGICAL_CLASS,
  mxCHAR_CLASS,
  mxVOID_CLASS,
  mxDOUBLE_CLASS,
  mxSINGLE_CLASS,
  mxINT8_CLASS,
  mxUINT8_CLASS,
  mxINT16_CLASS,
  mxUINT16_CLASS,
  mxINT32_CLASS,
  mxUINT32_CLASS,
  mxINT64_CLASS,
  mxUINT64_CLASS,
  mxFUNCTION_CLASS,
  mxOBJECT_CLASS /* an object of a class of the host's language, known by its name */
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

typedef bool mxLogical;
typedef char mxChar;

/* mex: printing, errors, calls into the host. */
int mexPrintf(const char* format, ...);
/* Ends the current MEX call; does not return. */
[[noreturn]] void mexErrMsgTxt(const char* message);
/* Ends the current MEX call with an error that carries an identifier
   ("component:mnemonic"); the message is a printf-style format. Does not
   return. */
[[noreturn]] void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...);
/* 0 on success; non-zero for an unknown function or a failed call. */
int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name);
/* In MATLAB and Octave an error inside a function called by mexCallMATLAB
   ends the MEX call, unless the flag is 1: mexCallMATLAB then returns a
   failure status instead. Ours always returns the status; the flag is here
   for code that runs in all three. */
void mexSetTrapFlag(int flag);
/* Prints "Warning: " and the printf-style message on a line of its own; the
   identifier ("component:mnemonic") is for the hosts that filter warnings. */
void mexWarnMsgIdAndTxt(const char* identifier, const char* format, ...);

/* mx: creation and destruction. */
mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity);
mxArray* mxCreateDoubleScalar(double value);
mxArray* mxCreateString(const char* text);
mxArray* mxCreateStructArray(mwSize ndim, const mwSize* dims, int nfields, const char** fieldnames);
mxArray* mxCreateStructMatrix(mwSize m, mwSize n, int nfields, const char** fieldnames);
mxArray* mxCreateCellMatrix(mwSize m, mwSize n);
mxArray* mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID classid, mxComplexity complexity);
mxArray* mxCreateLogicalMatrix(mwSize m, mwSize n);
/* Sparse m-by-n arrays with room for nzmax nonzero elements (at least 1, at
   most m*n when that is larger than 0), none stored yet: every column index
   (mxGetJc, n+1 of them) is 0. The nonzeros are stored column by column,
   their rows (mxGetIr) ascending within each column; mxGetPr (mxGetData)
   gives their values. */
mxArray* mxCreateSparse(mwSize m, mwSize n, mwSize nzmax, mxComplexity complexity);
mxArray* mxCreateSparseLogicalMatrix(mwSize m, mwSize n, mwSize nzmax);
mxArray* mxDuplicateArray(const mxArray* array);
void mxDestroyArray(mxArray* array);

/* mx: structures and cells. */
int mxGetNumberOfFields(const mxArray* array);
int mxGetFieldNumber(const mxArray* array, const char* name);
const char* mxGetFieldNameByNumber(const mxArray* array, int field);
mxArray* mxGetFieldByNumber(const mxArray* array, mwIndex index, int field);
void mxSetFieldByNumber(mxArray* array, mwIndex index, int field, mxArray* value);
mxArray* mxGetField(const mxArray* array, mwIndex index, const char* name);
void mxSetField(mxArray* array, mwIndex index, const char* name, mxArray* value);
mxArray* mxGetCell(const mxArray* array, mwIndex index);
void mxSetCell(mxArray* array, mwIndex index, mxArray* value);

/* mx: sizes, classes and data. */
mwSize mxGetM(const mxArray* array);
mwSize mxGetN(const mxArray* array);
mwSize mxGetNumberOfElements(const mxArray* array);
/* Bytes per element of numeric, logical and char arrays; 0 for the others. */
size_t mxGetElementSize(const mxArray* array);
mwSize mxGetNumberOfDimensions(const mxArray* array);
const mwSize* mxGetDimensions(const mxArray* array);
mxClassID mxGetClassID(const mxArray* array);
double* mxGetPr(const mxArray* array);
double* mxGetPi(const mxArray* array);
void* mxGetData(const mxArray* array);
/* The first element; of a sparse array the first nonzero stored (0 when none is). */
double mxGetScalar(const mxArray* array);
bool mxIsSparse(const mxArray* array);
mwIndex* mxGetIr(const mxArray* array);
mwIndex* mxGetJc(const mxArray* array);
mwSize mxGetNzmax(const mxArray* array);
/* "double", "struct", "char", ... for the built-in classes; an object's own class name. */
const char* mxGetClassName(const mxArray* array);
bool mxIsClass(const mxArray* array, const char* name);
int mxGetString(const mxArray* array, char* buffer, mwSize length);
bool mxIsChar(const mxArray* array);
bool mxIsStruct(const mxArray* array);
bool mxIsCell(const mxArray* array);
bool mxIsDouble(const mxArray* array);
bool mxIsNumeric(const mxArray* array);
bool mxIsLogical(const mxArray* array);
bool mxIsComplex(const mxArray* array);
bool mxIsEmpty(const mxArray* array);
bool mxIsNaN(double value);
bool mxIsInf(double value);

/* The entry point a MEX file exports. */
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

#ifdef __cplusplus
}
#endif

#endif
