%TSKLINEARIZE  Linearization of a TSK fuzzy model at an operating point.
%   [A, B, Y0] = TSKLINEARIZE(MODEL, X, U) reads a model with m outputs and
%   n inputs as a system whose first m inputs are its states, one per
%   output, and whose other q = n - m inputs are external. At the point of
%   state values X (m values) and external values U (q values, [] when
%   q = 0) it returns A (m-by-m), the derivatives of every output with
%   respect to every state input, B (m-by-q), those with respect to every
%   external input, and Y0 (m-by-1), the outputs at that point. The
%   derivatives are exact (from the membership functions' derivatives),
%   computed in one pass over the rules. Entries that overflow are returned
%   as they are (Inf or NaN).
%
%   [A, B, Y0] = TSKLINEARIZE(MODEL, X, U, 'declared') computes the same
%   derivatives with the library's declared closed form, whose cost grows
%   with the square of the number of rules (they agree up to rounding).
%
%   [A, B, Y0] = TSKLINEARIZE(MODEL, X, U, H) takes forward differences of
%   step H (finite, not 0, added to one coordinate at a time) instead.
%
%   MODEL is read as tskeval reads it (a FIS structure or object, or a
%   model file's name). Errors: tsk:arguments (wrong number or size of the
%   arguments), tsk:model (a model that cannot be read, or with fewer
%   inputs than outputs), tsk:file, and tsk:evaluation (with H, when an
%   output is infinite or at least 2^53 in magnitude at the point or a
%   step away from it).
%
%   Example:
%     model = fullfile(fileparts(which('tsklinearize')), 'greenhouse.txt');
%     [A, B, y0] = tsklinearize(model, [24 65], 18)
%     [Ad, Bd] = tsklinearize(model, [24 65], 18, 1e-6)
%
%   See also tskeval, tskfiring.
