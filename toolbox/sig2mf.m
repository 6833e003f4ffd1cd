function y = sig2mf(x, params)
%SIG2MF  Difference of two sigmoids.
%   Y = SIG2MF(X, [A1 C1 A2 C2]) is S1 - S2, element by element, with
%   Si = 1 ./ (exp((Ci - X) * Ai) + 1): slopes A1 and A2, centres C1 and C2.
%   With A1 and A2 of the same sign it is a bump between the two centres.
%   A slope of 0 makes its sigmoid 1/2 everywhere, infinite X included.
%
%   See also subsystem, nomf, bellmf, constmf, trap2mf.
if nargin ~= 2 || numel(params) ~= 4
  error('sig2mf: PARAMS must hold 4 values [a1 c1 a2 c2]');
end
y = sigmoid(x, params(1), params(2)) - sigmoid(x, params(3), params(4));
end

function s = sigmoid(x, a, c)
if a == 0
  s = repmat(0.5, size(x));
  s(isnan(x)) = NaN;
else
  s = 1 ./ (exp((c - x) * a) + 1);
end
end
