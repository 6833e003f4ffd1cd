function y = bellmf(x, params)
%BELLMF  Generalised bell membership function.
%   Y = BELLMF(X, [A B C]) is 1 ./ (abs((X - C) / A) .^ (2 * B) + 1),
%   element by element: A is the width, B the exponent and C the centre.
%   A width of 0 gives whatever the division gives (an infinity or NaN).
%
%   See also subsystem, nomf, constmf, sig2mf, trap2mf.
if nargin ~= 2 || numel(params) ~= 3
  error('bellmf: PARAMS must hold 3 values [a b c]');
end
a = params(1);
b = params(2);
c = params(3);
u = (x - c) / a;
% The exponent is given as an array: Octave computes an array raised to a
% scalar power of 3 or -1 by multiplication or division, which may differ
% in the last bit from pow, the library's own computation.
y = 1 ./ (abs(u) .^ repmat(2 * b, size(u)) + 1);
end
