function y = sig2mf(x, params)
%SIG2MF  Difference of two sigmoids.
%   Y = SIG2MF(X, [A1 C1 A2 C2]) is S1 - S2, element by element, with
%   Si = 1 ./ (exp((Ci - X) * Ai) + 1): slopes A1 and A2, centres C1 and C2.
%   With A1 and A2 of the same sign it is a bump between the two centres.
%
%   See also subsystem, nomf, bellmf, constmf, trap2mf.
if nargin ~= 2 || numel(params) ~= 4
  error('sig2mf: PARAMS must hold 4 values [a1 c1 a2 c2]');
end
s1 = 1 ./ (exp((params(2) - x) * params(1)) + 1);
s2 = 1 ./ (exp((params(4) - x) * params(3)) + 1);
y = s1 - s2;
end
