%TSKCODEGEN  Write a model as stand-alone C code.
%   TSKCODEGEN(MODEL, FILE) writes MODEL as C99 code: the source FILE, whose
%   name ends in .c, and beside it the header of the same name ending in .h.
%   For FILE = 'NAME.c' the header declares
%
%     int NAME_evaluate(const double x[INPUTS], double y[OUTPUTS]);
%
%   the outputs at the inputs x, as tskeval computes them, returning 1, or
%   -1 when an output is infinite or at least 2^53 in magnitude. The code
%   needs only <math.h>, no heap and no global mutable state; its rules come
%   in the model's order, with the model's names in comments. In double
%   precision it gives the library's outputs bit for bit when compiled
%   without fused multiply-adds and without -ffast-math (for GCC and Clang:
%   -std=c99 -ffp-contract=off, and -msse2 -mfpmath=sse on 32-bit x86), as
%   the source says.
%
%   TSKCODEGEN(MODEL, FILE, OPTION, VALUE, ...) takes the options
%     'Name'      the prefix of the generated names, a C identifier
%                 (default: FILE's name without .c)
%     'Jacobian'  true to add NAME_jacobian(x, u, A, B, y0), the closed-form
%                 linearization (as tsklinearize with the declared form)
%     'Float'     true for single precision (float) throughout
%
%   MODEL is read as tskeval reads it. Errors: tsk:arguments,
%   tsk:model, tsk:evaluation (a model that cannot be evaluated), tsk:file
%   (a file that cannot be written).
%
%   Example:
%     model = fullfile(fileparts(which('tskcodegen')), 'greenhouse.fis');
%     file = [tempname() '.c'];
%     tskcodegen(model, file, 'Name', 'greenhouse', 'Jacobian', true);
%     disp(fileread(file)(1:60))
%     delete(file); delete([file(1:end - 2) '.h']);
%
%   See also tskeval, tsklinearize.
